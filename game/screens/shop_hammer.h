#pragma once
/// The hammer shop "ShopHammer", opened by the in-game hammer button when no
/// hammer is left. Closing it with hammers in stock opens the hammer pop-up.

#include "engine/ui/text.h"
#include "game/screens/booster_shop.h"

namespace pellix {

class ShopHammer : public BoosterShop {
public:
    /// The hammer stock.
    engine::ui::Text* HammerQuanlity = nullptr;

    void UpdateHammerQuanlity();
    void OnCloseClick();

protected:
    int Stock() const override;
    void AddStock(int amount) override;
    std::string VideoReason() const override { return "freeHammer"; }
    void ShowStock() override { UpdateHammerQuanlity(); }
    void RefreshGameButton() override;
};

}  // namespace pellix
