// How a launch is seeded: scripts replay, the window deals a new game each
// time and says which, so that it can be dealt again. And what every
// launcher sets up alike: the services, and the settings it measures.

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

#include "app/launch.h"
#include "engine/log.h"
#include "game/core/services.h"
#include "game/scenes/game_app.h"
#include "game/scenes/launch_settings.h"
#include "platform/iron_source.h"
#include "platform/local_ad_network.h"

namespace pellix::testing {
namespace {

// An asked seed wins in both modes. Without one, a headless launch takes kScriptSeed and the
// window takes what the source of fresh seeds returns.
TEST(LaunchTest, TheSeedIsTheAskedOneElseFixedHeadlessAndFreshInTheWindow) {
    // A fixed source makes the window's own seed predictable: 424242 can only come from here.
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
    // Called without a source, so this goes through the default one, which the table above never
    // reaches.
    EXPECT_NE(LaunchSeed(false, std::nullopt), LaunchSeed(false, std::nullopt))
        << "two launches of the window deal different games";
}

TEST(LaunchTest, TheSeedIsLoggedAndToldWithHowToReplayIt) {
    // Clears the log first, so that a line left by an earlier test cannot satisfy the check below.
    engine::Log::Reset();
    std::ostringstream terminal;
    AnnounceSeed(12345, terminal);
    EXPECT_TRUE(engine::Log::Contains("seed 12345"));
    // The terminal must show the option as it is typed, not just the number, so that the launch
    // can be repeated from it.
    EXPECT_NE(terminal.str().find("--seed 12345"), std::string::npos) << terminal.str();
}

// 18446744073709551615 is the largest 64-bit unsigned value and is accepted; one more must be
// refused, not wrapped round to 0. Signs, spaces and exponents are refused too, even where a
// lenient number parser would skip them or stop early.
TEST(LaunchTest, ASeedIsAWholeNumberThatFitsAndNothingElse) {
    struct Case {
        const char* text;
        std::optional<std::uint64_t> seed;
    };
    for (Case c : {Case{"0", 0}, Case{"42", 42}, Case{"18446744073709551615", std::numeric_limits<std::uint64_t>::max()},
                   Case{"-1", std::nullopt}, Case{"18446744073709551616", std::nullopt}, Case{"1e3", std::nullopt},
                   Case{" 5", std::nullopt}, Case{"5 ", std::nullopt}, Case{"+5", std::nullopt}, Case{"", std::nullopt}}) {
        // The quotes make the leading and trailing spaces of " 5" and "5 " visible in a failure
        // message.
        SCOPED_TRACE(std::string("'") + c.text + "'");
        std::string why;
        EXPECT_EQ(ParseSeed(c.text, why), c.seed);
        if (!c.seed) {
            EXPECT_NE(why.find("expected a whole number from 0 to 18446744073709551615"), std::string::npos) << why;
        }
    }
}

// The services every launcher installs run the ad network it was given.
TEST(LaunchTest, TheServicesRunTheAdNetworkOfTheLaunchSettings) {
    struct Case {
        const char* settings;
        std::uint64_t seed;
        std::string autoplay;
    };
    // The first case takes its expected seed from a default LocalAdConfig, so it follows that
    // default if it changes. The second shows that both given values get through to the network.
    for (Case c : {Case{"", platform::LocalAdConfig{}.seed, ""}, Case{R"({"seed": 77, "autoplay": "finish"})", 77, "finish"}}) {
        SCOPED_TRACE(c.settings);
        GameOptions options;
        options.adsSettings = c.settings;
        std::string why;
        ServicesFactory make = GameServicesFor(options, why);
        ASSERT_TRUE(make) << why;
        ASSERT_TRUE(RecordedGameServices(options)) << "a replay builds the same services";
        // The services have to be made before the agent is asked, because making them is what puts
        // the network behind it. The cast gives null if another kind of network is there.
        std::unique_ptr<Services> services = make();
        auto* network = dynamic_cast<platform::LocalAdNetwork*>(platform::IronSource::Agent());
        ASSERT_NE(network, nullptr) << "the services put no local ad network behind the adverts";
        EXPECT_EQ(network->config().seed, c.seed);
        EXPECT_EQ(network->config().autoplay, c.autoplay);
    }
    // Settings that are refused give an empty factory instead of falling back to defaults, and the
    // reason names the key at fault. The replay's way of building services must refuse them as
    // well.
    GameOptions refused;
    refused.adsSettings = R"({"latency": "soon"})";
    std::string why;
    EXPECT_FALSE(GameServicesFor(refused, why));
    EXPECT_NE(why.find("latency"), std::string::npos) << why;
    EXPECT_FALSE(RecordedGameServices(refused));
}

// The page measures the notch: what it measures is held to the range of the
// launch setting's row, and what is no number leaves the setting alone.
TEST(LaunchTest, AMeasuredSettingIsHeldToItsRowsRange) {
    // The limits are read from the setting's own row, so the cases below stay right when its range
    // is changed.
    const LaunchSetting* row = nullptr;
    for (const LaunchSetting& s : LaunchSettingsTable())
        if (std::string(s.name) == "safeAreaTop") row = &s;
    ASSERT_NE(row, nullptr);
    struct Case {
        std::string text;
        std::optional<double> applied;
    };
    // Out of range and not a number are treated differently: "1e30" is applied as the row's upper
    // limit, while "12px", "nan" and "inf" are refused.
    for (const Case& c : {Case{"120", 120.0}, Case{"80.5", 80.5}, Case{std::to_string(row->hi + 40), row->hi},
                          Case{"-4", row->lo}, Case{"1e30", row->hi}, Case{"abc", std::nullopt},
                          Case{"12px", std::nullopt}, Case{"nan", std::nullopt}, Case{"inf", std::nullopt},
                          Case{"", std::nullopt}}) {
        SCOPED_TRACE("'" + c.text + "'");
        GameOptions options;
        // A starting value that no case asks for, so a refused text can be seen to have left the
        // setting at 7.
        options.safeAreaTop = 7;
        std::string why = ApplyMeasuredSetting(options, "safeAreaTop", c.text);
        // An empty answer means the value was applied, also when it was first brought into range;
        // any other answer is the reason for refusing it.
        EXPECT_EQ(why.empty(), c.applied.has_value()) << why;
        EXPECT_FLOAT_EQ(options.safeAreaTop, static_cast<float>(c.applied.value_or(7)));
    }
    GameOptions options;
    EXPECT_NE(ApplyMeasuredSetting(options, "notchDepth", "10"), "") << "no row, nothing applied";
    EXPECT_NE(ApplyMeasuredSetting(options, "developmentKeys", "1"), "") << "a row no launcher gives";
}

}  // namespace
}  // namespace pellix::testing
