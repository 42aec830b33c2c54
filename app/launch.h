#pragma once
/// What every launcher of the game (the window, the page, the scripts and
/// the tools) sets up alike for one launch: its seed, its services, and the
/// launch settings it measures itself.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pellix {

struct GameOptions;
class Services;

/// The seed of headless runs without --seed, so that a script replays.
inline constexpr std::uint64_t kScriptSeed = 1;

/// A seed as the player writes it: a whole number from 0 to 2^64-1 and
/// nothing else ("-1" is no seed, not the largest one). Without a value,
/// `why` says what was expected.
std::optional<std::uint64_t> ParseSeed(std::string_view text, std::string& why);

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

/// Builds the game's services.
using ServicesFactory = std::function<std::unique_ptr<Services>()>;

/// The game's services over a local ad network set up by
/// `options.adsSettings` (its defaults when empty), as every launcher of the
/// game installs them: the window, the page, the scripts, the explorer.
/// Null, with the reason in `why`, when those settings are not usable.
ServicesFactory GameServicesFor(const GameOptions& options, std::string& why);

/// The services of a recorded launch, for `ReplayRunner::Run`: a recording
/// holds the ad network's settings it was played with.
ServicesFactory RecordedGameServices(const GameOptions& recorded);

/// Applies `text` to the launch setting named `row` (see
/// `LaunchSettingsTable`) for a launcher that measures the value rather than
/// being told it, as the page measures the notch: a number beyond the row's
/// range is held to its nearest end, since an odd inset is no reason to
/// refuse to play. Empty when applied; else why it was ignored, and
/// `options` is as it was.
std::string ApplyMeasuredSetting(GameOptions& options, std::string_view row, const std::string& text);

}  // namespace pellix
