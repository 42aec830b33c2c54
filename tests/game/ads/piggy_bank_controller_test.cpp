/*
 * Checks a savings amount kept in the preferences: it grows up to 2000, can be bought from 1500,
 * and is emptied when the pop-up closes five days or more after it became buyable. The controller
 * is used through static calls, with the amount and the stamp of the buyable moment under two
 * preference keys. Each test therefore starts on an in-memory store and a fixed wall clock, which
 * it moves by hand instead of waiting.
 */
#include "game/ads/piggy_bank_controller.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <climits>
#include <string>

#include "engine/log.h"
#include "engine/preferences.h"
#include "engine/wall_clock.h"
#include "game/ads/time_from_event_helper.h"

using engine::Preferences;
using engine::WallClock;
using pellix::PiggyBankController;
using pellix::TimeFromEventHelper;
using namespace std::chrono;
using Moment = system_clock::time_point;

namespace {

// Close to the year end, so the longer spans cross it: 30 h later is 1 January 04:00, and five
// days later is 4 January 22:00.
const Moment kStart = sys_days{year{2026} / 12 / 30} + hours{22};

class PiggyBankControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Preferences::OpenInMemory();
        WallClock::SetFixed(kStart);
        // Reset removes keys from the store, so the store must be open first.
        PiggyBankController::Reset();
        engine::Log::Reset();
    }
    void TearDown() override {
        WallClock::Reset();
        Preferences::Close();
    }
    static bool Stamped() { return Preferences::HasKey(PiggyBankController::KEY_CAN_BUY); }
    // Without the key this gives Moment::min(), so tests look at Stamped as well.
    static Moment Stamp() {
        return TimeFromEventHelper::TimeExecuteEvent(PiggyBankController::KEY_CAN_BUY);
    }
};

// Counts warnings from all sources, so tests clear the log just before the step they measure.
int PiggyWarnings() {
    int n = 0;
    for (const auto& l : engine::Log::All()) n += l.level == engine::LogLevel::Warning;
    return n;
}

}  // namespace

TEST_F(PiggyBankControllerTest, StatesFollowTheAmount) {
    struct Case {
        int amount;
        bool canBuy, full;
        const char* text;
    };
    // The pairs 1499 and 1500, 1999 and 2000 sit on both sides of the two limits.
    const Case cases[] = {
        {0, false, false, "0/2000"},       {350, false, false, "350/2000"},
        {1499, false, false, "1499/2000"}, {1500, true, false, "1500/2000"},
        {1999, true, false, "1999/2000"},  {2000, true, true, "2000/2000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        // Makes each amount start from zero, otherwise the cases would add up.
        PiggyBankController::Reset();
        PiggyBankController::IncreaseProgress(c.amount);
        EXPECT_EQ(PiggyBankController::GetPiggybankProgress(), c.amount);
        EXPECT_EQ(Preferences::GetInt(PiggyBankController::PROGRESS), c.amount);
        EXPECT_EQ(PiggyBankController::CanBuy(), c.canBuy);
        EXPECT_EQ(PiggyBankController::IsFull(), c.full);
        EXPECT_EQ(PiggyBankController::ProgressText(), c.text);
        EXPECT_EQ(Stamped(), c.canBuy);
    }
}

TEST_F(PiggyBankControllerTest, AmountIsCappedAndEachIncreaseIsLogged) {
    PiggyBankController::IncreaseProgress(1990);
    // 1990 + 50 would be 2040; the cap makes it 2000, and the log shows the capped amount.
    PiggyBankController::IncreaseProgress(50);
    EXPECT_EQ(PiggyBankController::GetPiggybankProgress(), 2000);
    EXPECT_TRUE(PiggyBankController::IsFull());
    EXPECT_EQ(PiggyBankController::ProgressText(), "2000/2000");
    EXPECT_TRUE(engine::Log::Contains("PiggyBank progress: 1990"));
    EXPECT_TRUE(engine::Log::Contains("PiggyBank progress: 2000"));

    PiggyBankController::IncreaseProgress(INT_MAX);  // no wrap into a negative sum
    EXPECT_EQ(Preferences::GetInt(PiggyBankController::PROGRESS), 2000);
}

TEST_F(PiggyBankControllerTest, StampIsTakenOnceOnReachingCanBuy) {
    PiggyBankController::IncreaseProgress(1490);
    EXPECT_FALSE(Stamped());

    WallClock::Advance(hours{30});
    const Moment reached = kStart + hours{30};
    // 1490 + 10 reaches 1500 exactly, 30 h after the start, and this is the moment that is
    // stamped.
    PiggyBankController::IncreaseProgress(10);
    ASSERT_TRUE(Stamped());
    EXPECT_EQ(Stamp(), reached);

    WallClock::Advance(hours{50});
    // Now 1700, then 2200 capped to 2000: neither the further coins, nor being full, nor the
    // explicit check moves the stamp, so the five days are not extended.
    PiggyBankController::IncreaseProgress(200);
    PiggyBankController::IncreaseProgress(500);  // full now
    PiggyBankController::CheckPiggyBankCanBuyAndStartTick();
    EXPECT_EQ(Stamp(), reached);
    EXPECT_EQ(PiggyBankController::TimeNextEvent(), reached + hours{5 * 24});
}

TEST_F(PiggyBankControllerTest, EmptiesOnlyOnceFiveDaysHavePassed) {
    PiggyBankController::IncreaseProgress(1500);
    const Moment due = kStart + hours{5 * 24};
    // The pop-up takes the target when it opens and keeps it.
    const Moment target = PiggyBankController::TimeNextEvent();
    ASSERT_EQ(target, due);

    WallClock::SetFixed(kStart + hours{24});
    EXPECT_EQ(PiggyBankController::CountDownText(PiggyBankController::RemainingTime(target)),
              "04:00:00:00");
    // A device clock set back a day gives that day back.
    WallClock::SetFixed(kStart);
    EXPECT_EQ(PiggyBankController::RemainingTime(target), hours{5 * 24});

    // One second early nothing is emptied; at the due moment itself the check already succeeds.
    WallClock::SetFixed(due - seconds{1});
    EXPECT_EQ(PiggyBankController::RemainingTime(target), seconds{1});
    EXPECT_FALSE(PiggyBankController::CheckEmptyPiggyBank(target));
    EXPECT_EQ(PiggyBankController::GetPiggybankProgress(), 1500);
    EXPECT_TRUE(Stamped());

    WallClock::SetFixed(due);
    EXPECT_EQ(PiggyBankController::CountDownText(PiggyBankController::RemainingTime(target)),
              "00:00:00:00");
    EXPECT_EQ(PiggyBankController::GetPiggybankProgress(), 1500);  // only closing empties
    EXPECT_TRUE(PiggyBankController::CheckEmptyPiggyBank(target));
    EXPECT_EQ(PiggyBankController::GetPiggybankProgress(), 0);
    EXPECT_FALSE(Preferences::HasKey(PiggyBankController::PROGRESS));
    EXPECT_FALSE(Stamped());

    WallClock::Advance(hours{1});
    // The old stamp went with the amount, so passing 1500 again starts a new five days.
    PiggyBankController::IncreaseProgress(1600);
    EXPECT_EQ(Stamp(), due + hours{1});
}

TEST_F(PiggyBankControllerTest, BelowCanBuyClosingNeverEmpties) {
    PiggyBankController::IncreaseProgress(1200);
    const Moment target = PiggyBankController::TimeNextEvent();  // no stamp: long ago
    EXPECT_EQ(PiggyBankController::RemainingTime(target), system_clock::duration::zero());
    WallClock::Advance(hours{24 * 365});
    // The target is long past, but 1200 is below 1500, and the amount alone is enough to refuse.
    EXPECT_FALSE(PiggyBankController::CheckEmptyPiggyBank(target));
    EXPECT_EQ(PiggyBankController::GetPiggybankProgress(), 1200);
}

TEST_F(PiggyBankControllerTest, ReadyWithoutStampEmptiesOnClose) {
    // A store from before the stamp existed, or one whose stamp was lost.
    Preferences::SetInt(PiggyBankController::PROGRESS, 1800);
    const Moment target = PiggyBankController::TimeNextEvent();
    EXPECT_EQ(PiggyBankController::CountDownText(PiggyBankController::RemainingTime(target)),
              "00:00:00:00");
    EXPECT_TRUE(PiggyBankController::CheckEmptyPiggyBank(target));
    EXPECT_EQ(PiggyBankController::GetPiggybankProgress(), 0);
}

TEST_F(PiggyBankControllerTest, CountDownText) {
    struct Case {
        system_clock::duration remaining;
        const char* text;
    };
    // Part seconds are dropped, so 7.9 s shows 07; a negative time shows zero; days grow past two
    // digits instead of wrapping.
    const Case cases[] = {
        {hours{4 * 24 + 23} + minutes{59} + seconds{7}, "04:23:59:07"},
        {milliseconds{7900}, "00:00:00:07"},
        {system_clock::duration::zero(), "00:00:00:00"},
        {-hours{3}, "00:00:00:00"},
        {hours{123 * 24} + seconds{5}, "123:00:00:05"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PiggyBankController::CountDownText(c.remaining), c.text);
}

TEST_F(PiggyBankControllerTest, ResetClearsAmountAndStamp) {
    PiggyBankController::IncreaseProgress(1700);
    ASSERT_TRUE(Stamped());
    PiggyBankController::Reset();
    EXPECT_FALSE(Preferences::HasKey(PiggyBankController::PROGRESS));
    EXPECT_FALSE(Stamped());
    EXPECT_EQ(PiggyBankController::ProgressText(), "0/2000");
}

TEST_F(PiggyBankControllerTest, BadStoredAmountReadsSafelyWithOneWarning) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        void (*store)();
        int reading;
    };
    const Case cases[] = {
        {"negative", [] { Preferences::SetInt(PiggyBankController::PROGRESS, -40); }, 0},
        {"above the cap", [] { Preferences::SetInt(PiggyBankController::PROGRESS, 9000); }, 2000},
        {"lowest int", [] { Preferences::SetInt(PiggyBankController::PROGRESS, INT_MIN); }, 0},
        {"text", [] { Preferences::SetString(PiggyBankController::PROGRESS, "lots"); }, 0},
        {"float", [] { Preferences::SetFloat(PiggyBankController::PROGRESS, 12.5f); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PiggyBankController::Reset();
        engine::Log::Reset();
        c.store();
        // The three readings must leave the store as it was and warn once, not once a frame.
        const auto before = Preferences::Snapshot();
        for (int frame = 0; frame < 3; ++frame)
            EXPECT_EQ(PiggyBankController::GetPiggybankProgress(), c.reading);
        EXPECT_EQ(PiggyWarnings(), 1);
        EXPECT_EQ(Preferences::Snapshot(), before);  // reading repairs nothing behind the back

        // The next coins land on the safe reading.
        PiggyBankController::IncreaseProgress(100);
        // A reading of 0 becomes 100; a reading of 2000 stays at the cap.
        EXPECT_EQ(Preferences::GetInt(PiggyBankController::PROGRESS),
                  c.reading + 100 > 2000 ? 2000 : c.reading + 100);
    }
}

TEST_F(PiggyBankControllerTest, NegativeIncreaseIsRefused) {
    PiggyBankController::IncreaseProgress(1600);
    const Moment stamp = Stamp();
    engine::Log::Reset();
    // An hour passes so that a stamp taken again would differ from the first one.
    WallClock::Advance(hours{1});
    PiggyBankController::IncreaseProgress(-1000);
    EXPECT_EQ(PiggyBankController::GetPiggybankProgress(), 1600);
    EXPECT_EQ(Stamp(), stamp);
    EXPECT_EQ(PiggyWarnings(), 1);
}
