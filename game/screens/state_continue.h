#pragma once
/// The continue pop-up "Continue", opened by the board when a round ends. The
/// player continues the same round with coins (the price climbs with every
/// continue of the round) or a rewarded video, visits the shop, or gives up.

#include "engine/object.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/screens/game_state.h"

namespace pellix {

class CoinHolder;

class StateContinue : public GameState {
public:
    pellix::CoinHolder* CoinHolder = nullptr;
    /// The layout with a coin and a video button, and the one with coins only.
    engine::GameObject* CoinAndVideoPart = nullptr;
    engine::GameObject* CoinOnlyPart = nullptr;
    engine::ui::Text* RevivePrice1 = nullptr;
    engine::ui::Text* RevivePrice2 = nullptr;
    engine::ui::Text* Score = nullptr;
    engine::ui::Text* Best = nullptr;
    /// The video button.
    engine::ui::Button* Reward = nullptr;

    /// The price of a continue after `reviveTime` continues this round:
    /// 100, 200, 500, then 1000 (also for a negative count).
    static int PriceFor(int reviveTime);
    /// The price of the board's next continue.
    int Price() const;
    /// Shows the layout for the price (a video only below 1000) and writes it.
    void UpdatePrice();

    void OnEnter(bool isAnim) override;
    void Update() override;

    void OnCoinContinueClicked();
    void OnVideoContinueClicked();
    void OnNothanksClicked();
    void OnShopClicked();
};

}  // namespace pellix
