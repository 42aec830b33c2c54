/*
 * Fills the home pop-up when it opens and passes its button presses on. OnEnter reads the saved
 * best score and the stored board to decide which texts show, while the handlers go to the state
 * manager, the board or the services. Nothing is kept here between openings, so the texts are only
 * as fresh as the last OnEnter.
 */
#include "game/screens/state_home.h"

#include <nlohmann/json.hpp>

#include "game/board/game_manager.h"
#include "game/board/constant.h"
#include "game/core/extension_methods.h"
#include "game/persistence/game_data.h"
#include "game/screens/coin_holder.h"
#include "game/screens/piggy_bank_button.h"
#include "game/core/services.h"
#include "game/screens/state_manager.h"
#include "game/screens/state_pause.h"

namespace pellix {

void StateHome::OnEnter(bool isAnim) {
    if (PiggyBankButton) PiggyBankButton->UpdateProgress();
    double best = GameData::GetHighestScore();
    if (BestPill) BestPill->SetActive(best > 0);
    if (BestScore) BestScore->text = "BEST " + ExtensionMethods::ConvertToSmallText(best, 10);
    // What the play button will do: a board that cannot be read starts anew.
    nlohmann::ordered_json stored;
    std::string why;
    std::string text = GameData::GetGameData();
    // Empty text skips the parser, and stored is read further down only when parsing succeeded.
    bool resumes = !text.empty() && GameManager::ParseSnapshot(text, stored, why);
    if (PlayCaption) PlayCaption->text = resumes ? "\u25b6  CONTINUE" : "\u25b6  PLAY";
    if (StoredScore) {
        StoredScore->gameObject().SetActive(resumes);
        // contains() is asked first because operator[] on a non-const JSON object would insert a
        // missing key. A missing or non-numeric score counts as 0.
        double score = resumes && stored.contains("score") && stored["score"].is_number()
                           ? stored["score"].get<double>()
                           : 0;
        StoredScore->text = "SCORE " + ExtensionMethods::ConvertToSmallText(score, 10);
    }
    GameState::OnEnter(isAnim);
}

void StateHome::OnPlayClick() {
    StateManager::instance()->ExitPopUp(*this);
    GameManager::instance()->Play();
}

void StateHome::OnShopClicked() { StateManager::instance()->LoadPopup("Shop", true); }

void StateHome::OnFreeCoinClicked() {
    Services::Get().ShowRewardVideo(ForThisOpening([this](bool success) {
                                        // Before "::" the name CoinHolder is looked up as the
                                        // class; the argument is the member pointer.
                                        if (success) CoinHolder::Credit(CoinHolder, Constant::VIDEO_COIN);
                                    }),
                                    "homeFreeCoin");
}

void StateHome::OnPiggyBankClick() { StateManager::instance()->LoadPopup("PiggyBank", true); }

void StateHome::OnLeaderboardClicked() { Services::Get().ShowLeaderboardsUI(); }

void StateHome::OnEmailUsClicked() { StatePause::SendEmail(); }

}  // namespace pellix
