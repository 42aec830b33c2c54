#pragma once
/// The "Terminate" pop-up: the spawn range has moved up; it names the number
/// that joins the range and the one that leaves it, and on continue removes
/// the small cubes from the board.

#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/screens/game_state.h"

namespace pellix {

class StateTerminate : public GameState {
public:
    engine::ui::Text* BlockAddedNumber = nullptr;
    engine::ui::Text* BlockEliminatedNumber = nullptr;
    engine::ui::Image* BlockAddedbackground = nullptr;
    engine::ui::Image* BlockEliminatedbackground = nullptr;

    void OnEnter(bool isAnim) override;
    void OnContinueClick();
};

}  // namespace pellix
