#include "tools/aim_policy.h"

#include <cmath>

#include "engine/input.h"
#include "game/board/block.h"
#include "game/board/block_index_controller.h"
#include "game/board/game_manager.h"
#include "game/screens/state_manager.h"

namespace pellix {

float ChooseAimX(const GameManager& gm) {
    constexpr float kColumns[] = {-2, -1, 0, 1, 2};
    struct Column {
        float top = 0;
        int topIndex = -1;
    } cols[5];
    for (Block* b : gm.Blocks()) {
        engine::Vec3 p = b->transform().position();
        for (int c = 0; c < 5; ++c)
            if (std::fabs(p.x - kColumns[c]) < 0.5f && p.y > cols[c].top) cols[c] = {p.y, b->Index()};
    }
    int want = gm.CurrentInitBlock() ? gm.CurrentInitBlock()->Index() : -1;
    float best = 0, bestScore = -1e9f;
    for (int c = 0; c < 5; ++c) {
        float score = -cols[c].top + (cols[c].topIndex == want ? 100.0f : 0.0f);
        if (score > bestScore) {
            bestScore = score;
            best = kColumns[c];
        }
    }
    return best;
}

void ShootAtWorldX(float x) {
    engine::Input::PointerDown({540, 1200});
    engine::Input::PointerMove({540 + x / 0.012f, 1200});
    engine::Input::PointerUp();
}

bool AnswerPrompts(GameManager& gm) {
    bool any = false;
    StateManager* screens = StateManager::instance();
    if (!screens->ShowingPopups().empty()) {
        screens->CloseAllNow();
        any = true;
    }
    if (gm.DisableTouch()) {
        gm.SetDisableTouch(false);
        if (BlockIndexController::instance()->OnHighestIndexChange()) gm.Terminate();
        any = true;
    }
    return any;
}

}  // namespace pellix
