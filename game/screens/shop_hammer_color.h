#pragma once
/// The colour hammer shop "ShopHammerColor", opened by the in-game colour
/// hammer button when no colour hammer is left. Closing it with colour
/// hammers in stock opens the colour hammer pop-up for the board's lowest
/// number, or hides the in-game button when that number no longer qualifies.

#include <vector>

#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/screens/booster_shop.h"

namespace pellix {

class ShopHammerColor : public BoosterShop {
public:
    /// The colour hammer stock.
    engine::ui::Text* HammerColorQuanlity = nullptr;
    /// The cubes in the shop's pictures: on opening they show the number the
    /// colour hammer would take, the board's lowest (a 2 on an empty board).
    struct PicturedCube {
        engine::ui::Image* face = nullptr;
        engine::ui::Text* number = nullptr;
    };
    std::vector<PicturedCube> PicturedCubes;

    void UpdateHammerQuanlity();
    void OnCloseClick();

protected:
    int Stock() const override;
    void AddStock(int amount) override;
    std::string VideoReason() const override { return "freeHammerColor"; }
    void ShowStock() override;
    void RefreshGameButton() override;
};

}  // namespace pellix
