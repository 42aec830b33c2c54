/*
 * Offers a boosted start for a video or for coins, or a plain start, and lets one choice take
 * effect. The paths meet at Settle(): the one that gets true goes on, and the others return
 * without effect.
 */
#include "game/screens/state_start_from.h"

#include "engine/tween.h"
#include "game/board/game_manager.h"
#include "game/core/panel_animations.h"
#include "game/core/services.h"
#include "game/persistence/game_data.h"
#include "game/screens/coin_holder.h"
#include "game/screens/state_manager.h"

namespace pellix {

using engine::Clock;

void StateStartFrom::OnEnter(bool isAnim) {
    GameState::OnEnter(isAnim);
    if (moveablePanel)
        PanelAnimations::Show(*moveablePanel, eDirection::Left, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {},
                              engine::Ease::OutBack, durationIn);
}

void StateStartFrom::Update() {
    if (FreeButton && _canvas && _canvas->enabled())
        FreeButton->interactable = Services::Get().IsRewardAvailable();
}

void StateStartFrom::Boost() {
    GameManager::instance()->StartWithBoost();
    CloseAfter(0.5f);
}

void StateStartFrom::OnBoostFreeClicked() {
    // Tested before the video is requested, so a settled offer does not start another advert.
    if (Openings().Settled()) return;
    // The boost is given whatever the video's outcome, but only while this
    // offer still waits for it.
    Services::Get().ShowRewardVideo(ForThisOpening([this](bool) {
                                        // The offer is settled when the video ends, not when it is
                                        // asked for. If the player has meanwhile started or paid,
                                        // Settle() fails here and no second boost follows.
                                        if (Settle()) Boost();
                                    }),
                                    "startWithBoost");
}

void StateStartFrom::OnCoinBoostClicked() {
    if (Openings().Settled()) return;
    // Leaves the offer unsettled, so it can still be taken after a visit to the shop. At a price
    // of 100, a balance of 99 leads to the shop and 100 is enough.
    if (GameData::GetGem() < BOOST_PRICE) {
        StateManager::instance()->LoadPopup("Shop", true);
        return;
    }
    // Must come before the spending: when it fails, no coins are taken.
    if (!Settle()) return;
    CoinHolder::Spend(CoinHolder, BOOST_PRICE);
    Boost();
}

void StateStartFrom::OnStartClicked() {
    if (!Settle()) return;
    StateManager::instance()->ExitPopUp(*this);
}

}  // namespace pellix
