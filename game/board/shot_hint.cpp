/*
 * Draws a pointing hand and a caption under the waiting block to demonstrate the drag-and-release
 * shot. Update advances the animation's age while the board can take the first shot and zeroes it
 * otherwise. RenderUi works out position, size and opacity afresh from that age, so age_ is the
 * only state carried between frames. Showing also tests what covers the board, and it gates the
 * drawing but not the clock.
 */
#include "game/board/shot_hint.h"

#include <algorithm>
#include <cmath>

#include "engine/time.h"
#include "engine/ui/ui_scale.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"
#include "game/board/block.h"
#include "game/board/game_manager.h"

namespace pellix {

using engine::Color;

namespace {

// Checks the manager and the waiting block for null first, so a true result lets RenderUi
// dereference both without checks.
bool BoardReady() {
    GameManager* gm = GameManager::instance();
    if (!gm || !gm->FirstShotPending()) return false;
    const Block* waiting = gm->CurrentInitBlock();
    return gm->IsStarted() && waiting && waiting->CanShoot() && !gm->IsFinish() && !gm->DisableTouch();
}

}  // namespace

bool ShotHint::Showing() const {
    if (!BoardReady()) return false;
    // Only while a finger in the pit would reach the board: a booster, a
    // pop-up or the shield over it takes the touch, and hides the hand.
    const engine::ui::UiSystem* ui = engine::ui::UiSystem::Current();
    // With no interface nothing can cover the board, so its readiness alone decides.
    if (!ui) return true;
    const engine::ui::Graphic* hit = ui->Raycast(ui->Scale().ToScreen(engine::Vec2{540, 1100}));
    return hit && hit->gameObject().name() == boardTouchArea;
}

void ShotHint::Update() {
    // A covered hint keeps ageing and comes back mid-cycle; a board that stops being ready
    // restarts the fade-in and the press.
    if (BoardReady())
        age_ += engine::Time::deltaTime();
    else
        age_ = 0;
}

void ShotHint::RenderUi(engine::Renderer& renderer) {
    if (!Showing()) return;
    GameManager* gm = GameManager::instance();
    engine::ui::UiScale s = engine::ui::UiScale::For(renderer.Width(), renderer.Height());
    engine::Vec2 cube = renderer.WorldToScreen(gm->CurrentInitBlock()->transform().position());
    float appear = std::clamp(age_ / 0.4f, 0.0f, 1.0f);
    float u = std::fmod(age_, cycleSeconds) / cycleSeconds;
    // Press (0..0.12), drag to one side and back past the middle to the other
    // (0.12..0.78), lift and let go (0.78..1).
    float swing = 0, press = 0, lift = 0;
    if (u < 0.12f) {
        press = u / 0.12f;
    } else if (u < 0.78f) {
        press = 1;
        // One full sine: swing is 1 (right) at u = 0.285, 0 at 0.45, -1 (left) at 0.615 and 0
        // again at 0.78, so the lift starts at the centre.
        swing = std::sin((u - 0.12f) / 0.66f * 2 * engine::kPi);
    } else {
        lift = (u - 0.78f) / 0.22f;
    }
    float cx = cube.x, y = cube.y + belowPx * s.scale;
    float handX = cx + swing * swingPx * s.scale;
    float alpha = appear * (1 - lift);

    engine::UiRectDraw track;
    float half = (swingPx + 40) * s.scale, thick = 22 * s.scale;
    track.rect = {cx - half, y - thick / 2, 2 * half, thick};
    track.color = Color(1, 1, 1, 0.16f * appear);
    track.radius = thick / 2;
    renderer.DrawUiRect(track);

    engine::UiRectDraw touch;
    float r = (34 + 10 * press) * s.scale;
    touch.rect = {handX - r, y - r, 2 * r, 2 * r};
    touch.color = Color(1, 1, 1, 0.35f * press * alpha);
    touch.radius = r;
    renderer.DrawUiRect(touch);

    engine::UiTextDraw hand;
    hand.text = "\u261d";
    // At scale 1 a 150 px hand is 162 px before the press, 150 px pressed and 177 px when fully
    // lifted.
    float px = handPx * (1.08f - 0.08f * press + 0.1f * lift) * s.scale;
    // The fingertip, near the glyph's top, rests on the touch point.
    hand.rect = {handX - px, y + 0.02f * px, 2 * px, 1.1f * px};
    hand.fontPx = px;
    hand.tagScale = s.scale;
    hand.color = Color(1, 1, 1, alpha);
    hand.outlineColor = Color(0.08f, 0.1f, 0.3f, 0.9f * alpha);
    hand.outlinePx = std::max(1.0f, 5 * s.scale);
    hand.shadowColor = Color(0, 0, 0, 0.35f * alpha);
    hand.shadowPx = 8 * s.scale;
    renderer.DrawUiText(hand);

    engine::UiTextDraw text;
    text.text = caption;
    text.rect = {cx - 500 * s.scale, y + (handPx + 40) * s.scale, 1000 * s.scale, 2 * captionPx * s.scale};
    text.fontPx = captionPx * s.scale;
    text.tagScale = s.scale;
    text.color = Color(1, 1, 1, 0.95f * appear);
    text.outlineColor = Color(0.08f, 0.1f, 0.3f, 0.8f * appear);
    text.outlinePx = std::max(1.0f, 3 * s.scale);
    renderer.DrawUiText(text);
}

}  // namespace pellix
