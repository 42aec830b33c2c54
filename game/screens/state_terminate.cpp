/*
 * Turns the two limits of the spawn range into the numbers and colours on show, and fills them in
 * before the base class opens the pop-up. Continue closes the pop-up first and then has the game
 * manager change the board.
 */
#include "game/screens/state_terminate.h"

#include <cmath>

#include "game/board/block_color.h"
#include "game/board/block_index_controller.h"
#include "game/board/game_manager.h"
#include "game/core/extension_methods.h"
#include "game/screens/state_manager.h"

namespace pellix {

void StateTerminate::OnEnter(bool isAnim) {
    BlockIndexController* range = BlockIndexController::instance();
    const auto& colors = GameManager::instance()->BlockColors;
    int top = range->TopLimit();
    int bot = range->BotLimit();
    // The limits are exponents of two, while the colour index is one lower: a top of 11 gives 2048
    // to format and colour index 10.
    if (BlockAddedNumber) BlockAddedNumber->text = ExtensionMethods::ConvertToSmallText(std::pow(2.0, top), 4);
    if (BlockAddedbackground) BlockAddedbackground->color = ColorForIndex(colors, top - 1);
    if (BlockEliminatedNumber)
        BlockEliminatedNumber->text = ExtensionMethods::ConvertToSmallText(std::pow(2.0, bot), 4);
    if (BlockEliminatedbackground) BlockEliminatedbackground->color = ColorForIndex(colors, bot - 1);
    GameState::OnEnter(isAnim);
}

void StateTerminate::OnContinueClick() {
    StateManager::instance()->ExitPopUp(*this);
    GameManager::instance()->Terminate();
}

}  // namespace pellix
