/*
 * Holds the steps that launchers share: reading or choosing a seed, announcing it, building a
 * factory for the services, and applying a measured setting. Text that cannot be used is refused
 * with a reason rather than an exception. The factory holds its own copy of the ad settings, so it
 * does not depend on the options once made.
 */
#include "app/launch.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <random>
#include <sstream>
#include <string>

#include "engine/log.h"
#include "game/scenes/game_app.h"
#include "game/scenes/launch_settings.h"
#include "game/services/game_services.h"
#include "platform/local_ad_network.h"

namespace pellix {

std::optional<std::uint64_t> ParseSeed(std::string_view text, std::string& why) {
    // By hand: a generic number reading turns -1 and 1e23 into some seed
    // without a word, and a run the player thinks is seeded is not
    // reproducible.
    std::uint64_t seed = 0;
    // Reading stops at the first character that is no digit: "1e23" yields 1 with `end` at the
    // "e", so the test below refuses it. 2^64 sets `ec` instead.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seed);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        why = "expected a whole number from 0 to " + std::to_string(std::numeric_limits<std::uint64_t>::max()) +
              ", got '" + std::string(text) + "'";
        return std::nullopt;
    }
    return seed;
}

std::uint64_t FreshSeed() {
    // Two draws fill the upper and lower 32 bits.
    std::random_device device;
    std::uint64_t bits = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    // Some platforms' random_device is deterministic: the clock still differs.
    auto now = std::chrono::steady_clock::now().time_since_epoch().count() ^
               std::chrono::system_clock::now().time_since_epoch().count();
    // Multiplying by an odd number loses nothing modulo 2^64, so different clock values stay
    // different.
    return bits ^ (static_cast<std::uint64_t>(now) * 0x9e3779b97f4a7c15ull);
}

std::uint64_t LaunchSeed(bool headless, std::optional<std::uint64_t> asked,
                         const std::function<std::uint64_t()>& fresh) {
    if (asked) return *asked;
    // `fresh` is called only for a windowed launch without a seed.
    return headless ? kScriptSeed : fresh();
}

void AnnounceSeed(std::uint64_t seed, std::ostream& terminal) {
    std::string n = std::to_string(seed);
    engine::Log::Info("seed " + n);
    // Flushed at once: the window may run for hours before the stream would.
    terminal << "pellix: seed " << n << " (deal this game again with --seed " << n << ")"
             << std::endl;
}

ServicesFactory GameServicesFor(const GameOptions& options, std::string& why) {
    platform::LocalAdConfig adsConfig;
    if (!options.adsSettings.empty()) {
        auto parsed = platform::LocalAdConfig::FromJson(options.adsSettings, why);
        if (!parsed) return nullptr;
        adsConfig = *parsed;
    }
    // Captured by value; each call makes a new network from the same settings.
    return [adsConfig] {
        return std::unique_ptr<Services>(
            std::make_unique<GameServices>(std::make_shared<platform::LocalAdNetwork>(adsConfig)));
    };
}

// The reason is dropped, but the result can still be null, and calling an empty factory throws.
ServicesFactory RecordedGameServices(const GameOptions& recorded) {
    std::string ignored;
    return GameServicesFor(recorded, ignored);
}

std::string ApplyMeasuredSetting(GameOptions& options, std::string_view name, const std::string& text) {
    const LaunchSetting* row = nullptr;
    for (const LaunchSetting& s : LaunchSettingsTable())
        if (name == s.name) row = &s;
    // A row without `apply` gets the same answer as an unknown name.
    if (!row || !row->apply) return "'" + std::string(name) + "' is no launch setting a launcher gives";
    std::string held = text;
    if (row->kind == LaunchSetting::Kind::Number) {
        char* end = nullptr;
        const double v = std::strtod(text.c_str(), &end);
        // Only a complete, finite number is held to the range: with 0 to 100, "130" becomes "100",
        // while "abc" goes on unchanged to the row's check.
        if (!text.empty() && end == text.c_str() + text.size() && std::isfinite(v) && !(v >= row->lo && v <= row->hi)) {
            std::ostringstream edge;
            // 17 digits let the limit read back as exactly the same double.
            edge.precision(17);
            edge << (v < row->lo ? row->lo : row->hi);
            held = edge.str();
        }
    }
    // Checked before applying, so a refusal leaves the options untouched.
    if (std::string why = row->Check(held); !why.empty()) return why;
    row->apply(options, held);
    return {};
}

}  // namespace pellix
