/*
 * Ties the shared booster shop to the colour hammer stock and paints the picture cubes with the
 * board's lowest number. On closing, the lowest index is read again and decides between opening
 * the hammer pop-up and updating the in-game button.
 */
#include "game/screens/shop_hammer_color.h"

#include <algorithm>
#include <string>

#include "game/board/block_color.h"
#include "game/board/block_index_controller.h"
#include "game/board/game_manager.h"
#include "game/core/extension_methods.h"
#include "game/persistence/game_data.h"
#include "game/screens/state_booster_hammer_color.h"
#include "game/screens/state_game.h"
#include "game/screens/state_manager.h"

namespace pellix {

int ShopHammerColor::Stock() const { return GameData::BoosterColorQuanlity(); }

void ShopHammerColor::AddStock(int amount) { GameData::IncreaseBoosterColorQuanlity(amount); }

void ShopHammerColor::UpdateHammerQuanlity() {
    if (HammerColorQuanlity) HammerColorQuanlity->text = std::to_string(Stock());
}

void ShopHammerColor::ShowStock() {
    UpdateHammerQuanlity();
    GameManager* gm = GameManager::instance();
    if (!gm) return;
    // GetLowestIndex can give -1, which is no usable index; the clamp turns it into 0 for the
    // colour and the number below.
    const int index = std::max(0, gm->GetLowestIndex());
    for (const PicturedCube& cube : PicturedCubes) {
        if (cube.face) cube.face->color = ColorForIndex(gm->BlockColors, index);
        if (cube.number)
            cube.number->text = ExtensionMethods::ConvertToSmallText(ExtensionMethods::ValueOfIndex(index), 4);
    }
}

void ShopHammerColor::RefreshGameButton() {
    if (StateGame* game = StateManager::instance()->StateGame) game->UpdateBoosterColorQuanlity();
}

void ShopHammerColor::OnCloseClick() {
    StateManager* sm = StateManager::instance();
    sm->ExitPopUp(*this);
    if (Stock() <= 0) return;
    int index = GameManager::instance()->GetLowestIndex();
    // Indices up to BotLimit + 2 qualify: with a limit of 3, index 5 opens the pop-up and index 6
    // only updates the button.
    if (index == -1 || index > BlockIndexController::instance()->BotLimit() + 2) {
        if (StateGame* game = sm->StateGame) game->UpdateButtonBooster(index);
        return;
    }
    // Must be set before LoadPopup, because the pop-up reads it as it enters.
    StateBoosterHammerColor::TerminatedIndex = index;
    sm->LoadPopup("BoosterHammerColor", true);
}

}  // namespace pellix
