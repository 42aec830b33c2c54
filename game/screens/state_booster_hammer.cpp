/*
 * Turns touches on the board into a highlighted cube and, on release, into its removal for one
 * hammer. Down and move both go through Pick, which keeps at most one cube in
 * CurrentHighlightBlock, while up casts a new ray instead of relying on that highlight. Once used_
 * is set, the pointer handlers and OnActionClick do nothing more.
 */
#include "game/screens/state_booster_hammer.h"

#include <string>

#include "engine/input.h"
#include "engine/log.h"
#include "engine/screen.h"
#include "game/board/block.h"
#include "game/board/game_manager.h"
#include "game/core/services.h"
#include "game/persistence/game_data.h"
#include "game/screens/state_game.h"
#include "game/screens/state_manager.h"

namespace pellix {

void StateBoosterHammer::OnEnter(bool /*isAnim*/) {
    CurrentHighlightBlock = nullptr;
    if (StockText) StockText->text = "\u00d7" + std::to_string(GameData::BoosterHammerQuanlity());
    SlideIn();
}

void StateBoosterHammer::OnExit(bool isAnim) {
    ClearHighlight();
    GameState::OnExit(isAnim);
}

// Null when the ray hits nothing, so callers must test the result. The ray and hit members are
// overwritten by each cast.
Block* StateBoosterHammer::CastFromPointer() {
    ray = engine::Renderer::ScreenPointToRay(engine::Screen::Framed(camera), engine::Screen::outputWidth(),
                                             engine::Screen::outputHeight(), engine::Input::mousePosition());
    hit = engine::Physics::Raycast(ray.origin, ray.direction, RayDistance, LayerMask);
    if (!hit) return nullptr;
    return hit->collider->gameObject().GetComponent<Block>();
}

// A merging cube counts as no cube, so touch can neither highlight nor smash it.
Block* StateBoosterHammer::GetBlockByRay() {
    Block* b = CastFromPointer();
    return b && !b->IsMatching() ? b : nullptr;
}

void StateBoosterHammer::ClearHighlight() {
    if (CurrentHighlightBlock) CurrentHighlightBlock->DisableHighlight();
    CurrentHighlightBlock = nullptr;
}

void StateBoosterHammer::Pick() {
    Block* b = GetBlockByRay();
    if (!b) {
        ClearHighlight();
        return;
    }
    // Moves over the same cube stop here; otherwise its highlight would be switched off and on
    // again each time.
    if (b == CurrentHighlightBlock) return;
    ClearHighlight();
    CurrentHighlightBlock = b;
    b->Highlight();
}

void StateBoosterHammer::OnPointerDown() {
    if (used_) return;
    Pick();
}

void StateBoosterHammer::OnPointerMove() {
    if (used_) return;
    engine::Log::Warning("Pointer Down");
    Pick();
}

void StateBoosterHammer::OnPointerUp() {
    if (used_) return;
    Block* b = GetBlockByRay();
    if (!b) {
        ClearHighlight();
        return;
    }
    // A hammer is charged once per opening, and never from an empty stock.
    if (GameData::BoosterHammerQuanlity() <= 0) {
        ClearHighlight();
        engine::Log::Warning("No hammer left to use");
        return;
    }
    // Set before the cube goes, so another release while the pop-up is closing cannot charge a
    // second hammer.
    used_ = true;
    Services::Get().TrackEvent("useHammer");
    engine::Log::Warning(std::to_string(GameData::BoosterHammerQuanlity()));
    b->DisableHighlight();
    // The finger can lift over a different cube from the one last highlighted, so that one loses
    // its outline too.
    if (CurrentHighlightBlock && CurrentHighlightBlock != b) CurrentHighlightBlock->DisableHighlight();
    // Forgotten before TerminateBlock, so the ClearHighlight in OnExit does not reach for a cube
    // that has been removed.
    CurrentHighlightBlock = nullptr;
    GameManager::instance()->TerminateBlock(b);
    // Play resumes as the cube goes, so the pile settles while the pop-up fades.
    StateManager::instance()->LetTimeRun(this);
    StateManager::instance()->ExitPopUp(*this);
    GameData::IncreaseHammeQuanlity(-1);
    // Comes after the charge so that the button is updated from the lowered stock.
    if (StateGame* game = StateManager::instance()->StateGame) game->UpdateBoosterHammerQuanlity();
}

// Uses the plain cast, without the merging test that OnPointerUp applies, so a merging cube is
// taken as well.
void StateBoosterHammer::OnActionClick() {
    if (used_) return;
    Block* b = CastFromPointer();
    if (!b) return;
    used_ = true;
    ClearHighlight();
    GameManager::instance()->TerminateBlock(b);
    StateManager::instance()->LetTimeRun(this);
    StateManager::instance()->ExitPopUp(*this);
}

void StateBoosterHammer::OnCloseClicked() {
    ClearHighlight();
    StateManager::instance()->ExitPopUp(*this);
}

}  // namespace pellix
