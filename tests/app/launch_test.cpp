// How a launch is seeded: scripts replay, the window deals a new game each
// time and says which, so that it can be dealt again.

#include <gtest/gtest.h>

#include <sstream>

#include "app/launch.h"
#include "engine/log.h"

namespace pellix::testing {
namespace {

TEST(LaunchTest, TheSeedIsTheAskedOneElseFixedHeadlessAndFreshInTheWindow) {
    auto fresh = [] { return std::uint64_t{424242}; };
    struct Case {
        bool headless;
        std::optional<std::uint64_t> asked;
        std::uint64_t seed;
    };
    for (Case c : {Case{true, std::nullopt, kScriptSeed}, Case{true, 9, 9},
                   Case{false, std::nullopt, 424242}, Case{false, 9, 9}}) {
        SCOPED_TRACE(c.headless ? "headless" : "window");
        EXPECT_EQ(LaunchSeed(c.headless, c.asked, fresh), c.seed);
    }
    EXPECT_NE(LaunchSeed(false, std::nullopt), LaunchSeed(false, std::nullopt))
        << "two launches of the window deal different games";
}

TEST(LaunchTest, TheSeedIsLoggedAndToldWithHowToReplayIt) {
    engine::Log::Reset();
    std::ostringstream terminal;
    AnnounceSeed(12345, terminal);
    EXPECT_TRUE(engine::Log::Contains("seed 12345"));
    EXPECT_NE(terminal.str().find("--seed 12345"), std::string::npos) << terminal.str();
}

}  // namespace
}  // namespace pellix::testing
