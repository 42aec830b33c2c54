#pragma once
/// The rating prompt "Rating": at most once per UTC day until the player has
/// rated, just before the compliment; both buttons lead on to "Compliment".

#include "game/screens/game_state.h"

namespace pellix {

class StateRating : public GameState {
public:
    /// The timed event that remembers when the prompt last opened.
    static constexpr const char* key = "stateRating";

    /// Not rated yet, and the prompt has not opened on this UTC day.
    static bool CanShowRating();

    void OnEnter(bool isAnim) override;
    void OnRateClicked();
    void OnLaterClicked();
};

}  // namespace pellix
