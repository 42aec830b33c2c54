#pragma once
/// How one launch of the executable seeds the game.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>

namespace pellix {

/// The seed of headless runs without --seed, so that a script replays.
inline constexpr std::uint64_t kScriptSeed = 1;

/// The device's entropy mixed with the clock: a new seed every launch.
std::uint64_t FreshSeed();

/// The seed asked for with --seed; without one, headless runs take
/// `kScriptSeed` and the window a new one from `fresh`, so that a player's
/// games differ from launch to launch.
std::uint64_t LaunchSeed(bool headless, std::optional<std::uint64_t> asked,
                         const std::function<std::uint64_t()>& fresh = FreshSeed);

/// Writes "seed N" to the game's log, and tells the player at the terminal
/// how to deal the same game again.
void AnnounceSeed(std::uint64_t seed, std::ostream& terminal);

}  // namespace pellix
