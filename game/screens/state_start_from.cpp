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
    _boosted = false;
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
    engine::Tweens().DelayedCall(0.5f, [] { StateManager::instance()->ExitPopUp(); }, Clock::Real);
}

void StateStartFrom::OnBoostFreeClicked() {
    if (_boosted) return;
    // The boost is given whatever the video's outcome.
    Services::Get().ShowRewardVideo(
        [this](bool) {
            if (_boosted) return;
            _boosted = true;
            Boost();
        },
        "startWithBoost");
}

void StateStartFrom::OnCoinBoostClicked() {
    if (_boosted) return;
    if (GameData::GetGem() < BOOST_PRICE) {
        StateManager::instance()->LoadPopup("Shop", true);
        return;
    }
    _boosted = true;
    if (CoinHolder) CoinHolder->DecreaseGem(-BOOST_PRICE);
    else GameData::IncreaseGem(-BOOST_PRICE);
    Boost();
}

void StateStartFrom::OnStartClicked() {
    if (_boosted) return;
    StateManager::instance()->ExitPopUp();
}

}  // namespace pellix
