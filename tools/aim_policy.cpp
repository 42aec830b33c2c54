/*
 * Picks where to shoot, makes the shot and clears pop-ups; shots and taps both go in as pointer
 * events. ChooseAimX only reads the board, and its result is a world x that ShootAtWorldX can turn
 * into a drag. AnswerPrompts takes the last showing pop-up, has Choice map its name to a handler
 * and has Tap press that button. Nothing here runs a frame, so the caller must advance the game
 * between calls.
 */
#include "tools/aim_policy.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/input.h"
#include "game/board/block.h"
#include "game/board/game_manager.h"
#include "game/persistence/game_data.h"
#include "game/screens/finger.h"
#include "game/screens/state_continue.h"
#include "game/screens/state_manager.h"

namespace pellix {

float ChooseAimX(const GameManager& gm) {
    constexpr float kColumns[] = {-2, -1, 0, 1, 2};
    struct Column {
        // A column keeps top 0 and index -1 unless a block sits above y 0 within 0.5 of its
        // centre.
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
        // The bonus outweighs height: a match with its top at 3 scores 97, against 0 for an empty
        // column.
        float score = -cols[c].top + (cols[c].topIndex == want ? 100.0f : 0.0f);
        // Strictly greater, so a tie goes to the leftmost column.
        if (score > bestScore) {
            bestScore = score;
            best = kColumns[c];
        }
    }
    return best;
}

void ShootAtWorldX(float x) {
    engine::Input::PointerDown({540, 1200});
    // World x 0 lies at 540 and 0.012 units make one pixel, so x = 1.2 moves to 640.
    engine::Input::PointerMove({540 + x / 0.012f, 1200});
    engine::Input::PointerUp();
}

namespace {

/// A tap on the button's centre, when a finger there would reach it and the
/// button would answer.
bool Tap(GameState& screen, const std::string& handler) {
    ButtonReach r = FindForFinger(screen.Name(), handler);
    if (!r.check.reachable() || !r.button->IsInteractable()) return false;
    engine::Input::PointerDown(r.check.centre);
    engine::Input::PointerUp();
    return true;
}

/// The button a hurried player presses on each pop-up.
std::string Choice(const std::string& popup) {
    if (popup == "Home") return "OnPlayClick";
    if (popup == "StartFrom") return "OnStartClicked";
    if (popup == "Continue") {
        auto* c = dynamic_cast<StateContinue*>(StateManager::instance()->FindPopupByName(popup));
        return c && GameData::GetGem() >= c->Price() ? "OnCoinContinueClicked" : "OnNothanksClicked";
    }
    if (popup == "EndWithHighScore") return "OnClaimClicked";
    if (popup == "GameOver") return "OnRestartClicked";
    if (popup == "Rating") return "OnLaterClicked";
    if (popup == "Compliment") return "OnNoThanksClicked";
    if (popup == "Terminate") return "OnContinueClick";
    return "OnCloseClicked";
}

}  // namespace

bool AnswerPrompts(GameManager& /*gm*/, std::string* pressed) {
    StateManager* screens = StateManager::instance();
    // A pop-up still opening, or one that has just been answered, takes no tap.
    if (screens->ShowingPopups().empty() || screens->IsShieldOn() || screens->IsBusy())
        return false;
    GameState* top = screens->ShowingPopups().back();
    if (top->_canvasGroup && top->_canvasGroup->alpha < 1) return false;
    std::string handler = Choice(top->Name());
    if (!Tap(*top, handler)) return false;
    // The bot compares this whole string, so its order and single space matter.
    if (pressed) *pressed = top->Name() + " " + handler;
    return true;
}

}  // namespace pellix
