#pragma once
/// A pop-up whose own features are not built yet: a titled panel with a close
/// button, so that every pop-up name the game opens shows something and can
/// be left.

#include "game/screens/game_state.h"

namespace pellix {

class PlaceholderPopup : public GameState {
public:
    void OnCloseClicked();
};

}  // namespace pellix
