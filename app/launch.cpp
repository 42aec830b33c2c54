#include "app/launch.h"

#include <chrono>
#include <ostream>
#include <random>
#include <string>

#include "engine/log.h"

namespace pellix {

std::uint64_t FreshSeed() {
    std::random_device device;
    std::uint64_t bits = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    // Some platforms' random_device is deterministic: the clock still differs.
    auto now = std::chrono::steady_clock::now().time_since_epoch().count() ^
               std::chrono::system_clock::now().time_since_epoch().count();
    return bits ^ (static_cast<std::uint64_t>(now) * 0x9e3779b97f4a7c15ull);
}

std::uint64_t LaunchSeed(bool headless, std::optional<std::uint64_t> asked,
                         const std::function<std::uint64_t()>& fresh) {
    if (asked) return *asked;
    return headless ? kScriptSeed : fresh();
}

void AnnounceSeed(std::uint64_t seed, std::ostream& terminal) {
    std::string n = std::to_string(seed);
    engine::Log::Info("seed " + n);
    // Flushed at once: the window may run for hours before the stream would.
    terminal << "pellix: seed " << n << " (deal this game again with --seed " << n << ")"
             << std::endl;
}

}  // namespace pellix
