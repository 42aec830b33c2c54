/*
 * Limits the rating prompt through a timed event: CanShowRating asks whether the event under `key`
 * may run again, and OnEnter records that it has run. Both buttons close the prompt before loading
 * the compliment, and only the rate button goes on to the rating controller.
 */
#include "game/screens/state_rating.h"

#include "game/ads/time_from_event_helper.h"
#include "game/core/panel_animations.h"
#include "game/screens/state_manager.h"
#include "game/services/rating_cotroller.h"

namespace pellix {

bool StateRating::CanShowRating() {
    if (RatingCotroller::isRated()) return false;
    return TimeFromEventHelper::MeetConditionToExecuteNextEvent(key);
}

void StateRating::OnEnter(bool isAnim) {
    GameState::OnEnter(isAnim);
    if (moveablePanel)
        PanelAnimations::Show(*moveablePanel, eDirection::Left, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {},
                              engine::Ease::OutBack, durationIn);
    // Recorded at opening and not at an answer, so a prompt put off with the later button counts
    // too.
    TimeFromEventHelper::OnEventExecute(key);
}

void StateRating::OnRateClicked() {
    StateManager::instance()->ExitPopUp(*this);
    StateManager::instance()->LoadPopup("Compliment", true);
    RatingCotroller::Rate();
}

void StateRating::OnLaterClicked() {
    StateManager::instance()->ExitPopUp(*this);
    StateManager::instance()->LoadPopup("Compliment", true);
}

}  // namespace pellix
