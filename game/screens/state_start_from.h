#pragma once
/// The start-from offer "StartFrom": at a new game once a best score exists,
/// the player may start with the waiting cube raised to 1024, for coins or a
/// rewarded video, or just start.

#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "game/screens/game_state.h"

namespace pellix {

class CoinHolder;

class StateStartFrom : public GameState {
public:
    static constexpr int BOOST_PRICE = 100;

    pellix::CoinHolder* CoinHolder = nullptr;
    /// The video button.
    engine::ui::Button* FreeButton = nullptr;
    /// The panel's body.
    engine::ui::RectTransform* MovePart = nullptr;

    void OnEnter(bool isAnim) override;
    void Update() override;

    void OnBoostFreeClicked();
    void OnCoinBoostClicked();
    void OnStartClicked();

private:
    void Boost();
};

}  // namespace pellix
