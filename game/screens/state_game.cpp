/*
 * Keeps the in-game screen in step with the board and the player's stock. A score change starts a
 * count-up routine that replaces the one still running, and the booster buttons follow the stock
 * in GameData and the board's index limit. The piggy bank offer pays for a video through a ticket
 * from offer_, which opening and closing the offer also drive. Update runs the offer's countdown
 * and closes it at zero.
 */
#include "game/screens/state_game.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "engine/log.h"
#include "engine/time.h"
#include "game/board/block_color.h"
#include "game/board/block_index_controller.h"
#include "game/board/game_manager.h"
#include "game/core/extension_methods.h"
#include "game/persistence/game_data.h"
#include "game/screens/piggy_bank_button.h"
#include "game/core/services.h"
#include "game/screens/state_booster_hammer_color.h"
#include "game/screens/state_manager.h"
#include "game/screens/coin_holder.h"

namespace pellix {

using engine::Clock;

void StateGame::OnEnable() {
    // Only the first enable fills these in; later changes of stock show when the update methods
    // are called.
    if (!firstEnable_) return;
    firstEnable_ = false;
    if (PiggyBankButton) PiggyBankButton->UpdateProgress();
    UpdateBoosterColorQuanlity();
    UpdateBoosterHammerQuanlity();
}

void StateGame::OnStartNewGame() {
    // Closed without animation, so an offer left from the last round sends no diamonds and adds
    // nothing to the piggy bank.
    HidePiggyFreeCoin(false);
    if (BoosterParent) BoosterParent->sizeDelta = kBoosterBarSize;
    UpdateScoreText();
    double best = GameData::GetHighestScore();
    if (!Best) return;
    if (best == 0) {
        Best->gameObject().SetActive(false);
    } else {
        Best->gameObject().SetActive(true);
        Best->text = ExtensionMethods::ConvertToSmallText(best, 10);
    }
}

void StateGame::UpdateScoreText() {
    GameManager* gm = GameManager::instance();
    // One count-up at a time, from what the text shows now to the new score.
    if (countUp_) engine::Routines().Stop(countUp_);
    // The target is read here once, so each later change of the score needs another call.
    countUp_ = engine::Routines().Start(CountUp(gm ? gm->Score() : 0.0), this);
}

// Starts from the value on display, not from the last target. Going from 100 to 200, after 0.15 s
// the ratio is 0.5 and the text shows 150; a score that arrives then counts on from 150 without a
// jump.
engine::Routine StateGame::CountUp(double target) {
    const double start = currentDisplayScore;
    const float duration = 0.3f;
    if (Score) Score->text = ExtensionMethods::ConvertToSmallText(start, 10);
    float t = 0;
    while (true) {
        // Never left standing part-way: while anything holds game time (a
        // pop-up, an advert) the text shows the score itself, never a number
        // the score never was.
        if (engine::Time::timeScale() == 0) break;
        co_await engine::NextFrame{};
        t += engine::Time::deltaTime();
        // Game time may have been stopped during the wait, so it is tested again before a part-way
        // value is written. Both ways out of the loop lead to the exact target below.
        if (t >= duration || engine::Time::timeScale() == 0) break;
        double value = ExtensionMethods::Lerp(start, target, t / duration);
        currentDisplayScore = value;
        if (Score) Score->text = ExtensionMethods::ConvertToSmallText(value, 10);
    }
    currentDisplayScore = target;
    if (Score) Score->text = ExtensionMethods::ConvertToSmallText(target, 10);
    // Zero stands for no running count-up and makes UpdateScoreText skip the Stop.
    countUp_ = 0;
}

void StateGame::UpdateBoosterHammerQuanlity() {
    int n = GameData::BoosterHammerQuanlity();
    if (HammerQuanlity) HammerQuanlity->text = std::to_string(n);
    if (HammerAvailablePart) HammerAvailablePart->SetActive(n > 0);
    if (HammerNOTAvailablePart) HammerNOTAvailablePart->SetActive(n <= 0);
}

void StateGame::UpdateBoosterColorQuanlity() {
    int n = GameData::BoosterColorQuanlity();
    if (BoosterColorQuanlity) BoosterColorQuanlity->text = std::to_string(n);
    if (HammerColorAvailablePart) HammerColorAvailablePart->SetActive(n > 0);
    if (HammerColorNOTAvailablePart) HammerColorNOTAvailablePart->SetActive(n <= 0);
}

void StateGame::UpdateButtonBooster(int index) {
    if (!HammerColor) return;
    int bot = BlockIndexController::instance()->BotLimit();
    // With a BotLimit of 3, indexes up to 5 keep the button and 6 hides it.
    if (index == -1 || index > bot + 2) {
        HammerColor->gameObject().SetActive(false);
        return;
    }
    HammerColor->gameObject().SetActive(true);
    if (HammerColorBlockBackground) {
        GameManager* gm = GameManager::instance();
        HammerColorBlockBackground->color = ColorForIndex(gm->BlockColors, index);
    }
    if (HammerColorBlockText)
        HammerColorBlockText->text =
            ExtensionMethods::ConvertToSmallText(ExtensionMethods::ValueOfIndex(index), 4);
}

// ---- Buttons ---------------------------------------------------------------------

void StateGame::OnPauseClicked() { StateManager::instance()->LoadPopup("Pause", true); }

void StateGame::OnShopClicked() { StateManager::instance()->LoadPopup("Shop", true); }

void StateGame::OnButtonHammerClicked() {
    bool none = GameData::BoosterHammerQuanlity() <= 0;
    StateManager::instance()->LoadPopup(none ? "ShopHammer" : "BoosterHammer", true);
}

void StateGame::OnBoosterColorClicked() {
    if (GameData::BoosterColorQuanlity() <= 0) {
        StateManager::instance()->LoadPopup("ShopHammerColor", true);
        return;
    }
    int index = GameManager::instance()->GetLowestIndex();
    int bot = BlockIndexController::instance()->BotLimit();
    // The same limits as in UpdateButtonBooster, which therefore hides the button when it is
    // called with this index.
    if (index == -1 || index > bot + 2) {
        // The board changed since the button was shown.
        UpdateButtonBooster(index);
        engine::Log::Warning("Some thing wrong with booster hammer color");
        return;
    }
    // The target cube is handed over in a static member, set before the load so that the pop-up
    // finds it when it opens.
    StateBoosterHammerColor::TerminatedIndex = index;
    StateManager::instance()->LoadPopup("BoosterHammerColor", true);
}

void StateGame::OnPiggyBankClicked() {
    // The raycast flag doubles as the sign that the offer is open: ShowPiggyFreeCoin sets it and
    // HidePiggyFreeCoin clears it. While it is set, the bank button acts as the offer's video
    // button.
    if (CgPiggyBankVideo && CgPiggyBankVideo->blocksRaycasts) {
        OnPiggyBankFreeCoinClicked();
        return;
    }
    StateManager::instance()->LoadPopup("PiggyBank", true);
}

void StateGame::OnPiggyBankFreeCoinClicked() {
    // The offer that asked pays, once, while it still shows: not one that ran
    // out meanwhile, nor the next one.
    Services::Get().ShowRewardVideo(
        [this, ticket = offer_.Ask()](bool success) {
            // The ticket is spent only after a success, so a failed video leaves the offer open
            // for another try until the countdown ends.
            if (!success || !offer_.Settle(ticket)) return;
            CoinHolder::Credit(CoinHolder, piggyBankPrize);
            HidePiggyFreeCoin(true);
        },
        "FreeCoinPiggy");
}

// ---- Countdown ---------------------------------------------------------------------

namespace {
// Writes the countdown as "12.<size=20>3</size>" into `out` without touching
// the heap; returns its length.
std::size_t FormatCountDown(float seconds, char (&out)[64]) {
    char buf[32];
    int n = std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(std::max(0.0f, seconds)));
    std::string_view s(buf, n > 0 ? static_cast<size_t>(n) : 0);
    // Whatever the process locale, the decimal mark is the last non-digit.
    size_t dot = s.find_last_not_of("0123456789");
    // For 12.34 s the buffer holds "12.3", which splits into "12" and "3". A text without a mark
    // gets "0" as its tenth.
    std::string_view whole = dot == std::string_view::npos ? s : s.substr(0, dot);
    std::string_view tenth = dot == std::string_view::npos ? std::string_view("0") : s.substr(dot + 1);
    int len = std::snprintf(out, sizeof out, "%.*s.<size=20>%.*s</size>", static_cast<int>(whole.size()),
                            whole.data(), static_cast<int>(tenth.size()), tenth.data());
    // snprintf returns the length it wanted to write, so the result is capped at 63, the most that
    // fits before the terminator.
    return len > 0 ? std::min(static_cast<size_t>(len), sizeof out - 1) : 0;
}
}  // namespace

std::string StateGame::CountDownText(float seconds) {
    char out[64];
    // Both arguments are evaluated before the constructor runs, so the buffer is filled by the
    // time it is copied.
    return std::string(out, FormatCountDown(seconds, out));
}

void StateGame::Update() {
    // With the canvas off the countdown stands still as well, since the timer is changed below
    // this test.
    if (!_canvas || !_canvas->enabled() || !piggyBankStartCountDown) return;
    if (PiggyBankFreeVideo) PiggyBankFreeVideo->interactable = Services::Get().IsRewardAvailable();
    // The clamp makes the timer land on exactly 0, which the equality test at the end relies on.
    piggyBankTimer = std::max(0.0f, piggyBankTimer - engine::Time::deltaTime());
    if (PiggyBankCountDownText) {
        // Rewritten only when the shown tenth changes, in place: no string is
        // built per frame.
        char out[64];
        std::string_view now(out, FormatCountDown(piggyBankTimer, out));
        if (PiggyBankCountDownText->text != now) PiggyBankCountDownText->text.assign(now);
    }
    // Closing clears piggyBankStartCountDown, so this runs once per offer. An offer that runs out
    // still sends its prize to the piggy bank, because the close is animated.
    if (piggyBankTimer == 0) HidePiggyFreeCoin(true);
}

}  // namespace pellix
