/*
 * Sells boosters for coins or for a watched video. Both pack handlers go through one purchase
 * routine that checks the opening, then the balance, and only then charges and adds stock. The
 * video route adds one booster when its answer arrives. Subclasses supply the stock, its text and
 * the in-game button.
 */
#include "game/screens/booster_shop.h"

#include "engine/log.h"
#include "game/core/services.h"
#include "game/persistence/game_data.h"
#include "game/screens/coin_holder.h"
#include "game/screens/state_manager.h"

namespace pellix {

void BoosterShop::OnEnter(bool isAnim) {
    ShowStock();
    // Sets the free button now instead of a frame later, provided the canvas is already enabled.
    Update();
    GameState::OnEnter(isAnim);
}

void BoosterShop::OnExit(bool isAnim) {
    GameState::OnExit(isAnim);
    RefreshGameButton();
}

void BoosterShop::Update() {
    if (!_canvas || !_canvas->enabled() || !FreeBoosterButton) return;
    FreeBoosterButton->interactable = Services::Get().IsRewardAvailable();
}

void BoosterShop::Buy(int price, int amount) {
    if (!Openings().IsOpen()) {
        engine::Log::Warning(Name() + ": the shop is closing; the pack is not charged");
        return;
    }
    // A balance equal to the price is enough: 100 coins buy the first pack, 99 open the coin shop.
    if (GameData::GetGem() < price) {
        StateManager::instance()->LoadPopup("Shop", true);
        return;
    }
    CoinHolder::Spend(CoinHolder, price);
    AddStock(amount);
    ShowStock();
}

void BoosterShop::OnPack1Clicked() { Buy(PACK1_PRICE, PACK1_AMOUNT); }

void BoosterShop::OnPack2Clicked() { Buy(PACK2_PRICE, PACK2_AMOUNT); }

void BoosterShop::OnFreeBoosterClicked() {
    // The ticket is taken here, when the video is asked for, not when it ends.
    Services::Get().ShowRewardVideo(ForThisOpening([this](bool success) {
                                        if (!success) return;
                                        AddStock(1);
                                        ShowStock();
                                        RefreshGameButton();
                                    }),
                                    VideoReason());
}

void BoosterShop::OnShopClicked() { StateManager::instance()->LoadPopup("Shop", true); }

}  // namespace pellix
