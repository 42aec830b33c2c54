/*
 * Shows the result of the round and stores a new record. Entering restarts a count-up in two
 * phases, score and then best, on unscaled time so that it also runs while game time is held. A
 * restart settles the opening and may pass through an interstitial, while free coins are paid
 * without settling.
 */
#include "game/screens/state_game_over.h"

#include <algorithm>

#include "engine/time.h"
#include "game/audio_ui/audio_system.h"
#include "game/board/constant.h"
#include "game/board/game_manager.h"
#include "game/core/extension_methods.h"
#include "game/core/services.h"
#include "game/persistence/game_data.h"
#include "game/screens/coin_holder.h"
#include "game/screens/state_manager.h"
#include "game/services/rating_cotroller.h"

namespace pellix {

namespace {
std::string Small(double v) { return ExtensionMethods::ConvertToSmallText(v, 4); }
}  // namespace

void StateGameOver::OnEnter(bool isAnim) {
    _previewing = false;
    AudioSystem::playEffect("game_over_cartoon", 1);
    GameState::OnEnter(isAnim);
    // Stops a count-up left from an earlier opening, which would write to the same two texts as
    // the new one.
    engine::Routines().StopAll(this);
    GameManager* gm = GameManager::instance();
    engine::Routines().Start(CountUp(gm ? gm->Score() : 0.0), this);
}

engine::Routine StateGameOver::CountUp(double score) {
    _countUpDone = false;
    if (Best) Best->text = Small(0);
    for (float t = 0; t < kCountUpPhase; t += engine::Time::unscaledDeltaTime()) {
        // With a score of 900, 0.1 s of the 0.3 s shows about 300. The loop ends without reaching
        // the full value, so the exact score is written after it.
        if (Score) Score->text = Small(score * t / kCountUpPhase);
        co_await engine::NextFrame{};
    }
    if (Score) Score->text = Small(score);
    double best = GameData::GetHighestScore();
    // Done between the phases, so that the second one already counts up to a record set by this
    // round. A tie writes nothing.
    if (best < score) {
        best = score;
        GameData::SetHighestScore(score);
    }
    for (float t = 0; t < kCountUpPhase; t += engine::Time::unscaledDeltaTime()) {
        if (Best) Best->text = Small(best * t / kCountUpPhase);
        co_await engine::NextFrame{};
    }
    if (Best) Best->text = Small(best);
    _countUpDone = true;
}

void StateGameOver::Update() {
    if (FreeCoin && _canvas && _canvas->enabled())
        FreeCoin->interactable = Services::Get().IsRewardAvailable();
}

void StateGameOver::OnRestartClicked() {
    // Settled before the advert is asked for, so a second tap while it shows cannot start another
    // restart.
    if (!Settle()) return;
    auto restart = [this] {
        StateManager::instance()->ExitPopUp(*this);
        GameManager::instance()->StartNewGame();
    };
    // The callback ignores the advert's result: the game restarts whatever it reports.
    if (StateManager::instance()->CanShowInterGeneral())
        Services::Get().ShowInterstitial(ForThisOpening([restart](bool) { restart(); }),
                                         "gameoverRestart", false);
    else
        restart();
}

void StateGameOver::OnFreeCoinClickde() {
    Services::Get().ShowRewardVideo(ForThisOpening([this](bool success) {
                                        // Does not settle the opening, so the player can still
                                        // restart after taking the coins.
                                        if (!success) return;
                                        CoinHolder::Credit(CoinHolder, Constant::VIDEO_COIN);
                                    }),
                                    "FreeCoinEnd");
}

void StateGameOver::OnRateClicked() { RatingCotroller::Rate(); }

void StateGameOver::OnPiggyPackClicked() { StateManager::instance()->LoadPopup("PiggyBank", true); }

void StateGameOver::OnLeaderboardClicked() { Services::Get().ShowLeaderboardsUI(); }

void StateGameOver::OnPreviewPointerDown() {
    _previewing = true;
    if (_canvas) _canvas->SetEnabled(false);
}

void StateGameOver::OnPreviewPointerUp() {
    // OnEnter clears the flag, so a release that belongs to a press before it does not touch the
    // canvas.
    if (!_previewing) return;
    _previewing = false;
    if (_canvas) _canvas->SetEnabled(true);
}

}  // namespace pellix
