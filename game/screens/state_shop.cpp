/*
 * Runs the shop's free-coin offer, whose visible state doubles as the record of whether the reward
 * is still to be had. OnEnter shows the offer, a completed video pays and hides it, and the next
 * opening shows it again. The banner is hidden and shown in the matching OnEnter and OnExit.
 */
#include "game/screens/state_shop.h"

#include <string>

#include "game/board/constant.h"
#include "game/core/services.h"
#include "game/screens/coin_holder.h"
#include "game/screens/state_manager.h"

namespace pellix {

namespace {
// Gives null for a missing button or one without a parent, so callers test a single pointer.
engine::GameObject* OfferOf(engine::ui::Button* b) {
    if (!b || !b->transform().parent()) return nullptr;
    return &b->transform().parent()->gameObject();
}
}  // namespace

void StateShop::OnEnter(bool) {
    GameState::OnEnter(false);
    if (VideoCoinQuanlity) VideoCoinQuanlity->text = "+" + std::to_string(Constant::VIDEO_COIN);
    Services::Get().HideBanner();
    if (engine::GameObject* offer = OfferOf(VideoReward)) offer->SetActive(true);
}

void StateShop::OnExit(bool) {
    GameState::OnExit(true);
    Services::Get().ShowBanner();
}

void StateShop::Update() {
    if (!_canvas || !_canvas->enabled() || !VideoReward) return;
    VideoReward->interactable = Services::Get().IsRewardAvailable();
}

void StateShop::OnCloseClicked() { StateManager::instance()->ExitPopUp(*this); }

void StateShop::OnFreevideoClicked() {
    Services::Get().ShowRewardVideo(ForThisOpening([this](bool success) {
                                        // A second completed video in the same opening finds the
                                        // offer hidden and adds no coins.
                                        if (!success || !OfferShown()) return;
                                        // The name before `::` is looked up as a type, so it means
                                        // the class; the argument is the member pointer of the
                                        // same name.
                                        CoinHolder::Credit(CoinHolder, Constant::VIDEO_COIN);
                                        if (engine::GameObject* offer = OfferOf(VideoReward))
                                            offer->SetActive(false);
                                    }),
                                    "shopFreeCoin");
}

bool StateShop::OfferShown() const {
    engine::GameObject* offer = OfferOf(VideoReward);
    return offer && offer->activeSelf();
}

}  // namespace pellix
