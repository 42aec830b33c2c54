/*
 * Answers the current time as a base, either the system clock or a pinned moment, plus an offset
 * that Advance accumulates, with one mutex guarding the state they share.
 */
#include "engine/wall_clock.h"

#include <mutex>

namespace engine {
namespace {

using Rep = WallClock::duration::rep;

struct ClockState {
    bool fixed = false;
    WallClock::time_point moment{};
    WallClock::duration offset{};
};

std::mutex g_clockMutex;
ClockState g_state;

// A script that advances by years, or a moment near the range's end, must not
// wrap round into the distant past.
WallClock::duration AddSaturating(WallClock::duration a, WallClock::duration b) {
    constexpr Rep kMax = WallClock::duration::max().count();
    constexpr Rep kMin = WallClock::duration::min().count();
    Rep x = a.count(), y = b.count();
    // Compares before adding, since a signed sum past the range is undefined: with a maximum of
    // 100, x = 90 and y = 20, 90 > 80 returns the maximum.
    if (y > 0 && x > kMax - y) return WallClock::duration::max();
    if (y < 0 && x < kMin - y) return WallClock::duration::min();
    return WallClock::duration(x + y);
}

}  // namespace

WallClock::time_point WallClock::Now() {
    ClockState s;
    {
        std::lock_guard lock(g_clockMutex);
        s = g_state;
    }
    // Works on the copy, so the lock covers neither the clock read nor the sum.
    time_point base = s.fixed ? s.moment : std::chrono::system_clock::now();
    return time_point(AddSaturating(base.time_since_epoch(), s.offset));
}

void WallClock::SetFixed(time_point moment) {
    std::lock_guard lock(g_clockMutex);
    // Zeroing the offset drops earlier advances, so Now starts exactly at this moment.
    g_state = ClockState{true, moment, duration::zero()};
}

void WallClock::Advance(duration step) {
    std::lock_guard lock(g_clockMutex);
    g_state.offset = AddSaturating(g_state.offset, step);
}

void WallClock::Reset() {
    std::lock_guard lock(g_clockMutex);
    g_state = ClockState{};
}

bool WallClock::IsFixed() {
    std::lock_guard lock(g_clockMutex);
    return g_state.fixed;
}

}  // namespace engine
