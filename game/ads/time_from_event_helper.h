#pragma once
/// Per-key event moments and the once-per-UTC-day test. Each key's moment is
/// one string in `engine::Preferences`: the decimal text of a signed 64-bit
/// integer whose low 62 bits count 100-nanosecond ticks since
/// 0001-01-01 00:00:00 UTC and whose bit 62 is set to mark the moment as UTC
/// (so the text is the tick count plus 4611686018427387904). That text is part
/// of the stored format and must not change.
///
/// Keys in use: "PiggyBankCanBuy" (the piggy bank reached its threshold) and
/// "stateRating" (the rating prompt opened).
///
/// All moments are the device's UTC time from `engine::WallClock`; there is no
/// network time, so a device clock set back shortens or reverses spans.
/// Main thread only.

#include <chrono>
#include <functional>
#include <string>

namespace pellix {

class TimeFromEventHelper {
public:
    using time_point = std::chrono::system_clock::time_point;

    /// The device's current UTC time (`engine::WallClock::Now()`).
    static time_point Now();

    /// Stores `Now()` under `key`, replacing any earlier moment. The stored
    /// moment is `Now()` rounded down to a whole 100 ns tick.
    static void OnEventExecute(const std::string& key);

    /// The moment stored under `key`. When `key` is absent this answers
    /// `time_point::min()`, the earliest moment the clock can hold (the stored
    /// format's tick 0, year 1, lies before it), so "stored moment + N days" is
    /// always in the past. Callers must not subtract a later moment from that
    /// answer directly (it would overflow); compare first.
    /// A text that does not parse logs a warning and reads as absent; a moment
    /// outside the clock's range logs a warning and reads as the nearest end.
    static time_point TimeExecuteEvent(const std::string& key);

    /// Same reading as `TimeExecuteEvent`, for callers that have made sure
    /// `key` is stored; a missing key logs a warning and reads as absent.
    static time_point GetDateTimeExecuteEvent(const std::string& key);

    /// True when `Now()` lies on a later UTC calendar day than the moment
    /// stored under `key`, or when nothing (or nothing readable) is stored.
    /// `onSkip`, when given, is called before answering true if at least one
    /// whole day lay between. The year test is coarse on purpose: day 1 of any
    /// later year counts as the next day after a stored 31 December.
    static bool MeetConditionToExecuteNextEvent(const std::string& key,
                                                const std::function<void()>& onSkip = {});
};

}  // namespace pellix
