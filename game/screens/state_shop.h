#pragma once
/// The coin shop pop-up ("Shop"): free coins for a rewarded video, once per
/// opening. The banner advert is hidden while the shop is open.

#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/screens/game_state.h"

namespace pellix {

class CoinHolder;

class StateShop : public GameState {
public:
    /// Scene references. `VideoReward`'s parent object is the whole offer.
    pellix::CoinHolder* CoinHolder = nullptr;
    engine::ui::Button* VideoReward = nullptr;
    engine::ui::Text* VideoCoinQuanlity = nullptr;

    /// Always opens without the scale animation.
    void OnEnter(bool isAnim) override;
    void OnExit(bool isAnim) override;
    void Update() override;

    void OnCloseClicked();
    /// A rewarded video ("shopFreeCoin"); when completed, `VIDEO_COIN` coins
    /// and the offer is gone until the shop opens again.
    void OnFreevideoClicked();

    /// The free-video offer is shown.
    bool OfferShown() const;
};

}  // namespace pellix
