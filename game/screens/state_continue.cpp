/*
 * Sells the player a way on with a round that has ended. Entering fills in the price layout and
 * the scores, and Update then keeps the score and the video button current. Coins, video and
 * giving up compete for one Settle() per opening, and the first to win it decides how the pop-up
 * closes. Both ways of continuing reach GameManager::OnContinue through a delayed call on the real
 * clock.
 */
#include "game/screens/state_continue.h"

#include <nlohmann/json.hpp>
#include <string>

#include "engine/log.h"
#include "engine/tween.h"
#include "game/audio_ui/audio_system.h"
#include "game/board/game_manager.h"
#include "game/core/extension_methods.h"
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
    // Without a board the count is taken as 0, which gives the first price, 100.
    return PriceFor(gm ? gm->ReviveTime() : 0);
}

void StateContinue::UpdatePrice() {
    int price = Price();
    // Tests the layout that the price selects: 500 needs CoinAndVideoPart, 1000 needs
    // CoinOnlyPart. A missing one is logged and then skipped below.
    if (!(price < 1000 ? CoinAndVideoPart : CoinOnlyPart))
        engine::Log::Error("Continue: no layout for the price " + std::to_string(price));
    if (CoinAndVideoPart) CoinAndVideoPart->SetActive(price < 1000);
    if (CoinOnlyPart) CoinOnlyPart->SetActive(price >= 1000);
    if (RevivePrice1) RevivePrice1->text = std::to_string(price);
    if (RevivePrice2) RevivePrice2->text = std::to_string(price);
}

void StateContinue::OnEnter(bool isAnim) {
    UpdatePrice();
    StateGame* game = StateManager::instance()->StateGame;
    if (game && game->Best && Best) {
        // A best score hidden on the in-game screen, as it is while the record is 0, stays hidden
        // here too.
        Best->gameObject().SetActive(game->Best->gameObject().activeSelf());
        Best->text = game->Best->text;
    }
    // The board's own score, in the in-game screen's format: the in-game text
    // may be part-way through its count-up, which this pop-up freezes.
    shownScore_ = -1;
    // The reset to -1 makes even a score of 0 differ from shownScore_, so this first write is not
    // skipped.
    ShowScore();
    AudioSystem::playEffect("game_over_cartoon", 1);
    GameState::OnEnter(isAnim);
}

void StateContinue::ShowScore() {
    GameManager* gm = GameManager::instance();
    const double score = gm ? gm->Score() : 0.0;
    if (!Score || score == shownScore_) return;
    shownScore_ = score;
    Score->text = ExtensionMethods::ConvertToSmallText(score, 10);
}

void StateContinue::Update() {
    // A merge that was under way when the round ended still adds its points.
    if (_canvas && _canvas->enabled()) ShowScore();
    if (Reward && _canvas && _canvas->enabled())
        Reward->interactable = Services::Get().IsRewardAvailable();
}

void StateContinue::OnCoinContinueClicked() {
    // Only looks, without claiming the opening: a player short of coins is sent to the shop and
    // can still answer afterwards.
    if (Openings().Settled()) return;
    int price = Price();
    if (GameData::GetGem() < price) {
        StateManager::instance()->LoadPopup("Shop", true);
        return;
    }
    if (!Settle()) return;
    Services::Get().TrackEvent("continueWithCoin", {{"price", price}});
    CoinHolder::Spend(CoinHolder, price);
    CloseAfter(0.3f, [] {
        engine::Tweens().DelayedCall(0.5f, [] { GameManager::instance()->OnContinue(); }, Clock::Real);
    });
}

void StateContinue::OnVideoContinueClicked() {
    if (Openings().Settled()) return;
    Services::Get().ShowRewardVideo(ForThisOpening([this](bool success) {
                                        // Settles only once the video has succeeded, so a failed
                                        // one leaves the other buttons usable. If another answer
                                        // won meanwhile, nothing happens here.
                                        if (!success || !Settle()) return;
                                        StateManager::instance()->ExitPopUp(*this);
                                        engine::Tweens().DelayedCall(
                                            0.5f, [] { GameManager::instance()->OnContinue(); },
                                            Clock::Real);
                                    }),
                                    "playOn");
}

void StateContinue::OnNothanksClicked() {
    if (!Settle()) return;
    double score = GameManager::instance()->Score();
    // Compared before the store below, after which the score would no longer exceed the record. A
    // tie is no new best and leads to "GameOver".
    bool newBest = score > GameData::GetHighestScore();
    // Stored now, so that leaving during the screens that follow keeps the record.
    GameData::SetHighestScore(score);
    StateManager::instance()->ExitPopUp(*this);
    StateManager::instance()->LoadPopup(newBest ? "EndWithHighScore" : "GameOver", true);
}

void StateContinue::OnShopClicked() { StateManager::instance()->LoadPopup("Shop", true); }

}  // namespace pellix
