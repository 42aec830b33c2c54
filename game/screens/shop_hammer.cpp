/*
 * Ties the shared booster shop to the hammer stock in GameData: the overrides read and raise the
 * count, write it to the label and refresh the in-game button.
 */
#include "game/screens/shop_hammer.h"

#include <string>

#include "game/persistence/game_data.h"
#include "game/screens/state_game.h"
#include "game/screens/state_manager.h"

namespace pellix {

int ShopHammer::Stock() const { return GameData::BoosterHammerQuanlity(); }

void ShopHammer::AddStock(int amount) { GameData::IncreaseHammeQuanlity(amount); }

void ShopHammer::UpdateHammerQuanlity() {
    if (HammerQuanlity) HammerQuanlity->text = std::to_string(Stock());
}

void ShopHammer::RefreshGameButton() {
    if (StateGame* game = StateManager::instance()->StateGame) game->UpdateBoosterHammerQuanlity();
}

void ShopHammer::OnCloseClick() {
    StateManager* sm = StateManager::instance();
    sm->ExitPopUp(*this);
    // Stock is read at closing, so hammers gained while the shop was open count.
    if (Stock() > 0) sm->LoadPopup("BoosterHammer", true);
}

}  // namespace pellix
