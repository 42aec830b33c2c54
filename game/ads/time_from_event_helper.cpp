/*
 * Turns moments into tick text and back, and decides from a stored moment whether a new UTC day
 * has begun. Writing goes from Now through ToStoredText into the preferences. Reading goes through
 * ReadStored, where an absent key and an unreadable text both become nullopt; TimeExecuteEvent
 * turns that into time_point::min(), and the day test into true.
 */
#include "game/ads/time_from_event_helper.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <ratio>
#include <system_error>

#include "engine/log.h"
#include "engine/preferences.h"
#include "engine/wall_clock.h"

namespace pellix {
namespace {

using namespace std::chrono;
using engine::Preferences;
using time_point = TimeFromEventHelper::time_point;

// The stored unit: 100 ns ticks counted from 0001-01-01 00:00:00 UTC.
using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
// 719,162 days lie between 0001-01-01 and 1970-01-01, at 864,000,000,000 ticks a day.
constexpr Ticks kUnixEpochTicks{621'355'968'000'000'000};
constexpr std::int64_t kUtcFlag = std::int64_t{1} << 62;
// Keeps bits 0 to 61, which drops both the UTC flag and the sign bit.
constexpr std::int64_t kTickMask = kUtcFlag - 1;

std::string ToStoredText(time_point t) {
    // floor, not truncation: moments before 1970 must round down as well.
    Ticks ticks = floor<Ticks>(t.time_since_epoch()) + kUnixEpochTicks;
    // For a count below 2^62 the OR equals an addition: 1970-01-01 00:00 is stored as
    // "5233041986427387904".
    return std::to_string(ticks.count() | kUtcFlag);
}

// nullopt when the text is no decimal 64-bit integer. Moments outside what
// system_clock can hold are pinned to its ends, with a warning.
std::optional<time_point> FromStoredText(const std::string& key, const std::string& text) {
    std::int64_t value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    auto [end, ec] = std::from_chars(first, last, value);
    // The test on end rejects trailing characters, so "12x" fails although 12 parses; an empty
    // text fails through ec.
    if (ec != std::errc() || end != last) {
        engine::Log::Warning("TimeFromEventHelper: \"" + key + "\" holds \"" + text +
                             "\", which is not a stored moment; reading it as never happened");
        return std::nullopt;
    }
    Ticks sinceUnix = Ticks(value & kTickMask) - kUnixEpochTicks;
    // On a nanosecond clock the ends are not whole ticks, so they are rounded inward and a tick
    // count that passes the test still fits the clock.
    const Ticks lowest = ceil<Ticks>(time_point::min().time_since_epoch());
    const Ticks highest = floor<Ticks>(time_point::max().time_since_epoch());
    if (sinceUnix < lowest || sinceUnix > highest) {
        engine::Log::Warning("TimeFromEventHelper: \"" + key + "\" holds \"" + text +
                             "\", a moment outside the clock's range; reading the nearest end");
        return sinceUnix < lowest ? time_point::min() : time_point::max();
    }
    return time_point(floor<system_clock::duration>(sinceUnix));
}

std::optional<time_point> ReadStored(const std::string& key) {
    if (!Preferences::HasKey(key)) return std::nullopt;
    return FromStoredText(key, Preferences::GetString(key));
}

// The parts of a date that the day test compares; lastOfYear lets it recognise a step over New
// Year without knowing the length of the year.
struct DayOfYear {
    int year;
    int day;  // from 1
    bool lastOfYear;
};

DayOfYear ToDayOfYear(time_point t) {
    sys_days date = floor<days>(t);
    year_month_day ymd{date};
    sys_days newYear{ymd.year() / January / 1};
    // Days since 1 January plus one, so 1 February gives 31 + 1 = 32.
    return {static_cast<int>(ymd.year()), static_cast<int>((date - newYear).count()) + 1,
            ymd.month() == December && ymd.day() == day{31}};
}

}  // namespace

time_point TimeFromEventHelper::Now() {
    return engine::WallClock::Now();
}

void TimeFromEventHelper::OnEventExecute(const std::string& key) {
    Preferences::SetString(key, ToStoredText(Now()));
}

time_point TimeFromEventHelper::TimeExecuteEvent(const std::string& key) {
    return ReadStored(key).value_or(time_point::min());
}

time_point TimeFromEventHelper::GetDateTimeExecuteEvent(const std::string& key) {
    if (!Preferences::HasKey(key)) {
        engine::Log::Warning("TimeFromEventHelper: \"" + key + "\" was expected to be "
                             "stored but is not; reading it as never happened");
        return time_point::min();
    }
    return TimeExecuteEvent(key);
}

bool TimeFromEventHelper::MeetConditionToExecuteNextEvent(const std::string& key,
                                                          const std::function<void()>& onSkip) {
    std::optional<time_point> stored = ReadStored(key);
    // Returns without onSkip, since with no earlier moment there is no gap to report.
    if (!stored) return true;
    const DayOfYear e = ToDayOfYear(*stored);
    const DayOfYear n = ToDayOfYear(Now());
    auto skip = [&] {
        if (onSkip) onSkip();
        return true;
    };
    if (n.year > e.year) {
        // Day numbers restart with the year, so they cannot be subtracted here: 31 December to 1
        // January is a plain next day, while 30 December to 1 January goes through skip.
        if (e.lastOfYear && n.day == 1) return true;
        return skip();
    }
    if (n.year < e.year) return false;
    // With day 40 stored, day 41 answers true, day 42 calls onSkip first, and day 40 or an earlier
    // one, as after a clock set back, answers false.
    int d = n.day - e.day;
    if (d == 1) return true;
    if (d <= 0) return false;
    return skip();
}

}  // namespace pellix
