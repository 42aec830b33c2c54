// The piggy bank button and pop-up: the faces by amount, the glow that starts
// once, the five-day countdown on the device's UTC clock and the emptying on
// close.

#include "screens_fixture.h"

#include "engine/preferences.h"
#include "game/ads/piggy_bank_controller.h"
#include "game/screens/piggy_bank_button.h"
#include "game/screens/state_game.h"
#include "game/screens/state_piggy_bank.h"

namespace pellix::testing {
namespace {

using std::chrono::days;
using std::chrono::hours;
using std::chrono::seconds;

// Fills the piggy bank through its controller or the stored amount, then reads the result from the
// in-game button and the pop-up. The wall clock is pinned to a known date, so countdown texts can
// be compared to the second and days can pass with one Advance. Opening only shows the state;
// emptying is tied to closing, so tests of it go through Open, then Close, and read the progress
// afterwards.
class PiggyBankTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        engine::WallClock::SetFixed(std::chrono::sys_days{std::chrono::year{2026} / 3 / 1});
        button = Screen<StateGame>("Game")->PiggyBankButton;
        bank = Screen<StatePiggyBank>("PiggyBank");
        Seconds(0.5f);
    }
    void Open() {
        sm->LoadPopup("PiggyBank", true);
        Seconds(0.5f);
    }
    void Close() {
        ASSERT_TRUE(Press("PiggyBank", "OnCloseClicked"));
        Seconds(0.5f);
    }
    PiggyBankButton* button = nullptr;
    StatePiggyBank* bank = nullptr;
};

TEST_F(PiggyBankTest, TheButtonShowsTheAmountAndTheFaceOfItsState) {
    struct Case {
        int amount;
        const char* text;
        bool filling, ready, full;
    };
    // The rows sit on both sides of each border: 1499 is still filling and 1500 is ready, 1999 is
    // still ready and 2000 is full. Exactly one face is on in each row.
    const Case cases[] = {
        {0, "0/2000", true, false, false},       {1499, "1499/2000", true, false, false},
        {1500, "1500/2000", false, true, false}, {1999, "1999/2000", false, true, false},
        {2000, "2000/2000", false, false, true},
    };
    for (const Case& c : cases) {
        // Writing the preference sets an exact amount, where IncreaseProgress would add to the
        // previous row's.
        engine::Preferences::SetInt(PiggyBankController::PROGRESS, c.amount);
        button->UpdateProgress();
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(button->Progress->text, c.text);
        EXPECT_EQ(button->CanNotBuy->activeSelf(), c.filling);
        EXPECT_EQ(button->CanBuy->activeSelf(), c.ready);
        EXPECT_EQ(button->Full->activeSelf(), c.full);
    }
}

TEST_F(PiggyBankTest, TheGlowStartsOnceAndPulsesWhilePlayIsFrozen) {
    PiggyBankController::IncreaseProgress(1990);
    PiggyBankController::IncreaseProgress(50);
    EXPECT_EQ(PiggyBankController::GetPiggybankProgress(), 2000) << "cut at the cap";
    button->UpdateProgress();
    // With scaled time at zero, the elapsed time read below can only come from real time.
    ASSERT_EQ(engine::Time::timeScale(), 0);
    Seconds(0.5f);
    float elapsed = button->GlowSequence().Elapsed();
    EXPECT_GT(elapsed, 0.4f) << "real time drives the glow";
    EXPECT_GT(button->FullAddictive->color.a, 0);
    button->UpdateProgress();
    EXPECT_GE(button->GlowSequence().Elapsed(), elapsed) << "not restarted";
}

TEST_F(PiggyBankTest, FillingShowsTheAmountAndNeverEmptiesOnClose) {
    PiggyBankController::IncreaseProgress(350);
    Open();
    EXPECT_TRUE(bank->NotFullPart->activeSelf());
    EXPECT_FALSE(bank->FullPart->activeSelf());
    EXPECT_TRUE(bank->PiggyBankNotFull->activeSelf());
    EXPECT_EQ(bank->TextProgress->text, "350");
    EXPECT_FLOAT_EQ(bank->ImageProgress->fillAmount, 350.0f / 2000.0f);
    // The text itself is not fixed here, only that it stays the same. Ten days is twice the wait,
    // so a running countdown would have changed it.
    std::string before = bank->TextCountDown->text;
    engine::WallClock::Advance(days(10));
    Seconds(0.2f);
    EXPECT_EQ(bank->TextCountDown->text, before) << "no countdown below 1500";
    Close();
    EXPECT_EQ(PiggyBankController::GetPiggybankProgress(), 350);
}

TEST_F(PiggyBankTest, FiveDaysAfterReadyTheCountdownEndsAndClosingEmptiesTheBank) {
    PiggyBankController::IncreaseProgress(1500);  // stamped now
    engine::WallClock::Advance(seconds(53));
    PiggyBankController::IncreaseProgress(500);   // full later: the stamp stays
    Open();
    EXPECT_TRUE(bank->FullPart->activeSelf());
    EXPECT_TRUE(bank->PiggyBankFull->activeSelf());
    // Five days less 53 seconds. A stamp renewed by the second increase would read 05:00:00:00
    // instead.
    EXPECT_EQ(bank->TextCountDown->text, "04:23:59:07");
    Close();
    EXPECT_EQ(PiggyBankController::GetPiggybankProgress(), 2000) << "not yet";

    // Together with the 53 seconds already gone this lands exactly five days after the stamp, and
    // that instant already counts as ended.
    engine::WallClock::Advance(days(5) - seconds(53));
    Open();
    EXPECT_EQ(bank->TextCountDown->text, "00:00:00:00");
    Close();
    EXPECT_EQ(PiggyBankController::GetPiggybankProgress(), 0);
    EXPECT_FALSE(engine::Preferences::HasKey(PiggyBankController::KEY_CAN_BUY));
    EXPECT_EQ(button->Progress->text, "0/2000") << "closing refreshed the buttons";

    PiggyBankController::IncreaseProgress(1500);
    Open();
    EXPECT_EQ(bank->TextCountDown->text, "05:00:00:00") << "a new stamp";
}

TEST_F(PiggyBankTest, ADeviceClockSetBackLengthensTheWait) {
    PiggyBankController::IncreaseProgress(1600);
    engine::WallClock::Advance(-days(1));
    Open();
    // The stamp now lies a day ahead of the clock, so five days become six: the wait is not capped
    // at five.
    EXPECT_EQ(bank->TextCountDown->text, "06:00:00:00");
}

}  // namespace
}  // namespace pellix::testing
