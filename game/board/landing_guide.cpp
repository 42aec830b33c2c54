#include "game/board/landing_guide.h"

#include <algorithm>
#include <cmath>

#include "engine/time.h"
#include "game/board/block.h"
#include "game/board/game_manager.h"

namespace pellix {

float LandingGuide::LandingY(float x) const {
    const float half = cubeSize * 0.5f;
    float top = floorTop;
    GameManager* gm = GameManager::instance();
    if (!gm) return top + half;
    for (const Block* b : gm->Blocks()) {
        if (!b || !b->gameObject().activeInHierarchy()) continue;
        const engine::Vec3 p = b->transform().position();
        // No turn takes a cube's half extent past half·√2: one this far to
        // the side is passed by before its turn is worked out.
        if (std::fabs(p.x - x) >= half + half * 1.5f) continue;
        // A turned cube reaches further up and sideways: its half extent
        // along an axis is half·(|cos| + |sin|).
        float a = b->transform().eulerAngles().z * engine::kDeg2Rad;
        float reach = half * (std::fabs(std::cos(a)) + std::fabs(std::sin(a)));
        if (std::fabs(p.x - x) >= half + reach) continue;
        top = std::max(top, p.y + reach);
    }
    return top + half;
}

void LandingGuide::Update() {
    if (!Mark) return;
    GameManager* gm = GameManager::instance();
    const Block* waiting = gm ? gm->CurrentInitBlock() : nullptr;
    const bool ready = waiting && waiting->CanShoot() && !gm->IsFinish() && !gm->DisableTouch();
    float step = fadeSeconds > 0 ? engine::Time::deltaTime() / fadeSeconds : 1.0f;
    // Gone the moment the cube leaves: the mark would lie about the next one.
    strength_ = ready ? std::min(1.0f, strength_ + step) : 0.0f;
    if (waiting) {
        float x = waiting->transform().position().x;
        engine::Vec3 at = transform().position();
        transform().SetPosition({x, LandingY(x), at.z});
    }
    Mark->color = color.WithAlpha(color.a * strength_);
    Mark->gradientTop = colorTop.WithAlpha(colorTop.a * strength_);
}

}  // namespace pellix
