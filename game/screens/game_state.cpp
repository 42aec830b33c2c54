/*
 * Gives screens their shared opening and closing animations and ties delayed callbacks to the
 * opening that asked for them. Init must run before OnEnter and OnExit, which use the canvas and
 * anchors it records. The animations and the delayed close run on real time, so a stopped time
 * scale does not hold them.
 */
#include "game/screens/game_state.h"

#include "engine/tween.h"
#include "engine/tween_shortcuts.h"
#include "engine/ui/ui_tweens.h"
#include "game/screens/state_manager.h"

namespace pellix {

using engine::Clock;

void GameState::Init() {
    _canvas = gameObject().GetComponent<engine::ui::Canvas>();
    if (moveablePanel) {
        _anchorMin = moveablePanel->anchorMin;
        _anchorMax = moveablePanel->anchorMax;
    }
}

void GameState::OnEnter(bool isAnim) {
    if (isAnim) {
        // A closing fade may still be running when the screen reopens, and would go on lowering
        // alpha.
        if (_canvasGroup) engine::Tweens().KillTarget(_canvasGroup);
        if (moveablePanel) engine::ui::KillTweens(*moveablePanel);
        if (_canvasGroup) _canvasGroup->alpha = 1;
        if (moveablePanel) {
            engine::Transform& t = moveablePanel->transform();
            t.SetLocalScale({0.9f, 0.9f, 0.9f});
            engine::DOScale(t, {1, 1, 1}, durationIn, Clock::Real);
        }
        return;
    }
    if (moveablePanel) {
        moveablePanel->anchorMin = _anchorMin;
        moveablePanel->anchorMax = _anchorMax;
    }
    if (_canvasGroup) _canvasGroup->alpha = 1;
}

void GameState::OnExit(bool /*isAnim*/) {
    // Copied so that the fade's callback holds the canvas pointer and not the screen.
    engine::ui::Canvas* canvas = _canvas;
    if (!_canvasGroup) {
        if (canvas) canvas->SetEnabled(false);
        return;
    }
    engine::ui::DOFade(*_canvasGroup, 0.0f, 0.1f, Clock::Real).OnComplete([canvas] {
        if (canvas) canvas->SetEnabled(false);
    });
}

std::function<void(bool)> GameState::ForThisOpening(std::function<void(bool)> done) {
    // The ticket is fixed when the wrapper is made. If that opening is occasion 1, closing moves
    // the count to 2 and reopening to 3, so ticket 1 no longer holds.
    return [this, ticket = openings_.Ask(), done = std::move(done)](bool result) {
        if (openings_.Holds(ticket) && done) done(result);
    };
}

void GameState::CloseAfter(float seconds, std::function<void()> then) {
    engine::Tweens().DelayedCall(
        seconds,
        [this, ticket = openings_.Ask(), then = std::move(then)] {
            if (!openings_.Holds(ticket)) return;
            // Closing comes before then, so that step runs with this pop-up's exit already
            // requested.
            StateManager::instance()->ExitPopUp(*this);
            if (then) then();
        },
        Clock::Real);
}

}  // namespace pellix
