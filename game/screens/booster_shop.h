#pragma once
/// What the two booster shops share: two packs for coins (1 for 100, 3 for
/// 250), one booster for a completed rewarded video, the coin counter and the
/// stock text. A pack with too few coins opens the coin shop "Shop" above and
/// charges nothing. A payment is taken only while the shop is open: from the
/// moment it starts closing, a late tap on a pack charges nothing.

#include <string>

#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/screens/game_state.h"

namespace pellix {

class CoinHolder;

class BoosterShop : public GameState {
public:
    static constexpr int PACK1_PRICE = 100;
    static constexpr int PACK2_PRICE = 250;
    static constexpr int PACK1_AMOUNT = 1;
    static constexpr int PACK2_AMOUNT = 3;

    // ---- Scene references ---------------------------------------------------------
    pellix::CoinHolder* CoinHolder = nullptr;
    /// Greyed while no rewarded video is available.
    engine::ui::Button* FreeBoosterButton = nullptr;

    void OnPack1Clicked();
    void OnPack2Clicked();
    void OnFreeBoosterClicked();
    /// The coin counter's "+": the coin shop.
    void OnShopClicked();

    /// Writes the stock, then the base opening.
    void OnEnter(bool isAnim) override;
    /// The base closing, then the in-game stock badge.
    void OnExit(bool isAnim) override;
    void Update() override;

protected:
    virtual int Stock() const = 0;
    virtual void AddStock(int amount) = 0;
    virtual std::string VideoReason() const = 0;
    /// Writes the stock into the shop's text.
    virtual void ShowStock() = 0;
    /// Refreshes the in-game button of this booster.
    virtual void RefreshGameButton() = 0;

private:
    void Buy(int price, int amount);
};

}  // namespace pellix
