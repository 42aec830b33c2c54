#include "game/screens/state_booster_hammer_color.h"

#include "game/board/block_color.h"
#include "game/board/game_manager.h"
#include "game/core/extension_methods.h"

namespace pellix {

void StateBoosterHammerColor::OnEnter(bool isAnim) {
    if (BackgroundTerminatedBlock)
        BackgroundTerminatedBlock->color =
            ColorForIndex(GameManager::instance()->BlockColors, TerminatedIndex);
    if (TextTerminatedBlock)
        TextTerminatedBlock->text =
            ExtensionMethods::ConvertToSmallText(ExtensionMethods::ValueOfIndex(TerminatedIndex), 4);
    GameState::OnEnter(isAnim);
}

}  // namespace pellix
