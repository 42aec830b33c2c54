#include "game/screens/state_continue.h"

#include <string>

#include "engine/tween.h"
#include "game/audio_ui/audio_system.h"
#include "game/board/game_manager.h"
#include "game/core/services.h"
#include "game/persistence/game_data.h"
#include "game/screens/coin_holder.h"
#include "game/screens/state_game.h"
#include "game/screens/state_manager.h"

namespace pellix {

using engine::Clock;

int StateContinue::PriceFor(int reviveTime) {
    switch (reviveTime) {
        case 0: return 100;
        case 1: return 200;
        case 2: return 500;
        default: return 1000;
    }
}

int StateContinue::Price() const {
    GameManager* gm = GameManager::instance();
    return PriceFor(gm ? gm->ReviveTime() : 0);
}

void StateContinue::UpdatePrice() {
    int price = Price();
    if (CoinAndVideoPart) CoinAndVideoPart->SetActive(price < 1000);
    if (CoinOnlyPart) CoinOnlyPart->SetActive(price >= 1000);
    if (RevivePrice1) RevivePrice1->text = std::to_string(price);
    if (RevivePrice2) RevivePrice2->text = std::to_string(price);
}

void StateContinue::OnEnter(bool isAnim) {
    _paid = false;
    UpdatePrice();
    StateGame* game = StateManager::instance()->StateGame;
    if (game && game->Best && Best) {
        Best->gameObject().SetActive(game->Best->gameObject().activeSelf());
        Best->text = game->Best->text;
    }
    if (game && game->Score && Score) Score->text = game->Score->text;
    AudioSystem::playEffect("game_over_cartoon", 1);
    GameState::OnEnter(isAnim);
}

void StateContinue::Update() {
    if (Reward && _canvas && _canvas->enabled())
        Reward->interactable = Services::Get().IsRewardAvailable();
}

void StateContinue::OnCoinContinueClicked() {
    if (_paid) return;
    int price = Price();
    if (GameData::GetGem() < price) {
        StateManager::instance()->LoadPopup("Shop", true);
        return;
    }
    _paid = true;
    Services::Get().TrackEvent("continueWithCoin", {{"price", price}});
    if (CoinHolder) CoinHolder->DecreaseGem(-price);
    else GameData::IncreaseGem(-price);
    engine::Tweens().DelayedCall(0.3f, [] {
        StateManager::instance()->ExitPopUp();
        engine::Tweens().DelayedCall(0.5f, [] { GameManager::instance()->OnContinue(); }, Clock::Real);
    }, Clock::Real);
}

void StateContinue::OnVideoContinueClicked() {
    if (_paid) return;
    Services::Get().ShowRewardVideo(
        [this](bool success) {
            if (!success || _paid) return;
            _paid = true;
            StateManager::instance()->ExitPopUp();
            engine::Tweens().DelayedCall(0.5f, [] { GameManager::instance()->OnContinue(); },
                                         Clock::Real);
        },
        "playOn");
}

void StateContinue::OnNothanksClicked() {
    if (_paid) return;
    double score = GameManager::instance()->Score();
    bool newBest = score > GameData::GetHighestScore();
    // Stored now, so that leaving during the screens that follow keeps the record.
    GameData::SetHighestScore(score);
    StateManager::instance()->ExitPopUp();
    StateManager::instance()->LoadPopup(newBest ? "EndWithHighScore" : "GameOver", true);
}

void StateContinue::OnShopClicked() { StateManager::instance()->LoadPopup("Shop", true); }

}  // namespace pellix
