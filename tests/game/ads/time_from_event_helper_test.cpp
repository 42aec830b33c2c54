/*
 * Checks a helper that stores the moment of an event as text under a preference key, reads it
 * back, and tells whether a new UTC day has begun since. Tests fix the wall clock to store a
 * moment, then move it to the moment of asking. A text that is absent or cannot be read counts as
 * an event that never happened, which reads as Moment::min() and allows the next one.
 */
#include "game/ads/time_from_event_helper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/log.h"
#include "engine/preferences.h"
#include "engine/wall_clock.h"

using engine::Preferences;
using engine::WallClock;
using pellix::TimeFromEventHelper;
using namespace std::chrono;
using Moment = system_clock::time_point;

namespace {

Moment At(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0) {
    // sys_days counts from the UTC epoch, so the moments do not depend on the time zone of the
    // machine.
    return sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s};
}

const std::string kKey = "stateRating";

class TimeFromEventHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        Preferences::OpenInMemory();
        engine::Log::Reset();
    }
    void TearDown() override {
        // A fixed clock outlives the test, so it is released here for the tests that follow.
        WallClock::Reset();
        Preferences::Close();
    }
    static void StoreAt(Moment t) {
        // OnEventExecute stamps the current moment, so the clock is fixed first; it stays at t
        // afterwards.
        WallClock::SetFixed(t);
        TimeFromEventHelper::OnEventExecute(kKey);
    }
};

int HelperWarnings() {
    int n = 0;
    for (const auto& l : engine::Log::All()) n += l.level == engine::LogLevel::Warning;
    return n;
}

}  // namespace

TEST_F(TimeFromEventHelperTest, NowIsTheWallClockWithItsAdvances) {
    const Moment t = At(2026, 7, 1, 12);
    WallClock::SetFixed(t);
    EXPECT_EQ(TimeFromEventHelper::Now(), t);
    WallClock::Advance(hours{3});
    WallClock::Advance(-hours{1});
    EXPECT_EQ(TimeFromEventHelper::Now(), t + hours{2});
    WallClock::SetFixed(t);  // a new fixed moment forgets earlier steps
    EXPECT_EQ(TimeFromEventHelper::Now(), t);
    // saturates instead of wrapping into the past
    WallClock::Advance(system_clock::duration::max());
    EXPECT_EQ(TimeFromEventHelper::Now(), Moment::max());

    WallClock::Reset();
    EXPECT_FALSE(WallClock::IsFixed());
    // The real clock keeps moving, so the reading is held between two others instead of compared
    // for equality.
    const Moment before = system_clock::now();
    const Moment now = TimeFromEventHelper::Now();
    EXPECT_GE(now, before);
    EXPECT_LE(now, system_clock::now());
}

// The text must stay readable by what wrote it before: .NET-style binary dates,
// 100 ns ticks since year 1 with the UTC bit (2^62) set.
TEST_F(TimeFromEventHelperTest, StoredTextIsUtcTicksSinceYearOne) {
    struct Case {
        Moment moment;
        const char* text;
        Moment readBack;  // the moment rounded down to a whole tick
    };
    const Moment y2k = At(2000, 1, 1);
    const Moment unix0{};
    // The start of 2000 is tick 630822816000000000, and adding 2^62 gives the first text. 250 ns
    // are 2.5 ticks, stored as 2, so 200 ns come back. 50 ns before 1970 is half a tick back,
    // which rounds down to a whole tick, 100 ns back.
    const Case cases[] = {
        {y2k, "5242508834427387904", y2k},
        {y2k + nanoseconds{250}, "5242508834427387906", y2k + nanoseconds{200}},
        // before 1970 the rounding still goes down, not towards zero
        {unix0 - nanoseconds{50}, "5233041986427387903", unix0 - nanoseconds{100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        StoreAt(c.moment);
        EXPECT_EQ(Preferences::GetString(kKey), c.text);
        EXPECT_EQ(TimeFromEventHelper::TimeExecuteEvent(kKey), c.readBack);
        EXPECT_EQ(TimeFromEventHelper::GetDateTimeExecuteEvent(kKey), c.readBack);
    }

    // Only the low 62 bits are the moment: a text without the UTC bit reads the same.
    Preferences::SetString(kKey, "630822816000000000");
    EXPECT_EQ(TimeFromEventHelper::TimeExecuteEvent(kKey), y2k);
    EXPECT_EQ(HelperWarnings(), 0);
}

TEST_F(TimeFromEventHelperTest, SecondEventReplacesTheFirst) {
    StoreAt(At(2026, 3, 1, 8));
    StoreAt(At(2026, 3, 4, 9, 30));
    EXPECT_EQ(TimeFromEventHelper::TimeExecuteEvent(kKey), At(2026, 3, 4, 9, 30));
    EXPECT_EQ(TimeFromEventHelper::TimeExecuteEvent("PiggyBankCanBuy"), Moment::min());
}

TEST_F(TimeFromEventHelperTest, AbsentKeyIsLongAgoAndAlwaysANewDay) {
    WallClock::SetFixed(At(2026, 5, 5));
    EXPECT_EQ(TimeFromEventHelper::TimeExecuteEvent(kKey), Moment::min());
    bool skipped = false;
    // The action is for skipped days; with no earlier event there is no day to skip, so it does
    // not run.
    EXPECT_TRUE(
        TimeFromEventHelper::MeetConditionToExecuteNextEvent(kKey, [&] { skipped = true; }));
    EXPECT_FALSE(skipped);
    EXPECT_EQ(HelperWarnings(), 0);
    EXPECT_FALSE(Preferences::HasKey(kKey));  // asking never writes

    // This one promises the key is there, so its absence is worth a line.
    EXPECT_EQ(TimeFromEventHelper::GetDateTimeExecuteEvent(kKey), Moment::min());
    EXPECT_EQ(HelperWarnings(), 1);
}

TEST_F(TimeFromEventHelperTest, BadStoredTextWarnsReadsSafelyAndStaysStored) {
    struct Case {
        const char* text;
        Moment expected;
    };
    // The whole text must be a number: a letter behind it or a space before it makes it
    // unreadable. 4611686018427387904 is 2^62 alone, so its low bits give tick 0, and a number
    // that can be read but lies outside the clock's range is clamped to the nearer end.
    const Case cases[] = {
        {"", Moment::min()},
        {"yesterday", Moment::min()},
        {"5242508834427387904x", Moment::min()},
        {" 5242508834427387904", Moment::min()},
        {"99999999999999999999", Moment::min()},  // beyond 64 bits
        {"4611686018427387904", Moment::min()},   // tick 0: year 1, before the clock's range
        {"9223372036854775807", Moment::max()},   // far beyond the clock's range
    };
    WallClock::SetFixed(At(2026, 5, 5));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        engine::Log::Reset();
        Preferences::SetString(kKey, c.text);
        EXPECT_EQ(TimeFromEventHelper::TimeExecuteEvent(kKey), c.expected);
        EXPECT_EQ(HelperWarnings(), 1);
        EXPECT_EQ(Preferences::GetString(kKey), c.text);
    }
    // Unreadable counts as never happened for the day test.
    Preferences::SetString(kKey, "yesterday");
    EXPECT_TRUE(TimeFromEventHelper::MeetConditionToExecuteNextEvent(kKey, {}));
    // An int where the text belongs is just as unreadable.
    Preferences::SetInt(kKey, 42);
    EXPECT_EQ(TimeFromEventHelper::TimeExecuteEvent(kKey), Moment::min());
}

TEST_F(TimeFromEventHelperTest, NewUtcDayTest) {
    struct Case {
        const char* name;
        Moment stored, asked;
        bool expected, skip;
    };
    // The answer is true when a later day has begun, and the action runs when a day was skipped on
    // the way. 2028 has 366 days, so 1 January directly follows its day 366, while from day 365
    // one day is skipped. The step from 31 December 2026 to 1 January 2030 passes for the next
    // day, so the action stays out. With the clock set back the answer is false.
    const Case cases[] = {
        {"one minute across the year end", At(2026, 12, 31, 23, 59), At(2027, 1, 1, 0, 0), true,
         false},
        {"just past midnight", At(2026, 6, 10, 23, 59), At(2026, 6, 11, 0, 1), true, false},
        {"same day, 23 hours apart", At(2026, 6, 10, 0, 30), At(2026, 6, 10, 23, 30), false,
         false},
        {"same moment", At(2026, 6, 10, 12), At(2026, 6, 10, 12), false, false},
        {"31 Dec to 2 Jan skips a day", At(2026, 12, 31, 12), At(2027, 1, 2), true, true},
        {"day 100 to day 103", At(2026, 4, 10), At(2026, 4, 13), true, true},
        {"leap year's day 366 to 1 Jan", At(2028, 12, 31, 23), At(2029, 1, 1), true, false},
        {"leap year's day 365 to 1 Jan", At(2028, 12, 30, 23), At(2029, 1, 1), true, true},
        {"31 Dec to 1 Jan years later counts as next day", At(2026, 12, 31), At(2030, 1, 1), true,
         false},
        {"a year later, same date", At(2026, 5, 1), At(2027, 5, 1), true, true},
        {"clock set back a day", At(2026, 3, 5, 10), At(2026, 3, 4, 10), false, false},
        {"clock set back across the year end", At(2027, 1, 1), At(2026, 12, 31, 23), false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreAt(c.stored);
        WallClock::SetFixed(c.asked);
        int skips = 0;
        EXPECT_EQ(TimeFromEventHelper::MeetConditionToExecuteNextEvent(kKey, [&] { ++skips; }),
                  c.expected);
        // The action runs once however many days were skipped: day 100 to day 103 also gives 1.
        EXPECT_EQ(skips, c.skip ? 1 : 0);
        // The rating prompt passes no action at all.
        EXPECT_EQ(TimeFromEventHelper::MeetConditionToExecuteNextEvent(kKey), c.expected);
    }
}
