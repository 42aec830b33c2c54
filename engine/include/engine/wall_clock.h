#pragma once
/// The device's calendar clock (UTC). Game logic that cares about dates and
/// days, such as timed offers and once-a-day prompts, reads it here and nowhere
/// else, so that tests and scripted runs can pin it and step it forward.
///
/// This is not a frame clock: `engine::Time` drives play. The wall clock jumps
/// when the player changes the device's time, and that is intended.
///
/// Calls may come from any thread (they are serialised).

#include <chrono>

namespace engine {

class WallClock {
public:
    using time_point = std::chrono::system_clock::time_point;
    using duration = std::chrono::system_clock::duration;

    /// The current UTC time: the system clock, or the fixed moment while one is
    /// set, plus everything passed to `Advance` since the last `SetFixed` or
    /// `Reset`. Saturates at the ends of `time_point`'s range.
    static time_point Now();

    /// Pins the clock at `moment`: `Now()` answers it until the next call here,
    /// `Advance` or `Reset`. Clears earlier advances.
    static void SetFixed(time_point moment);
    /// Moves the clock by `step` (negative steps set it back, as a player
    /// changing the device's time would). Works on the fixed clock and on the
    /// live one alike.
    static void Advance(duration step);
    /// Back to the live system clock with no offset.
    static void Reset();
    /// True while a fixed moment is set.
    static bool IsFixed();
};

}  // namespace engine
