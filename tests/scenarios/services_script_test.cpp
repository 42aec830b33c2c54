// The real binary through the loading screen: remote values from a loopback
// server, the game scene after the loader, and the events it recorded.

#include <gtest/gtest.h>

#include <algorithm>

#include "script_helper.h"
#include "services/loopback_server.h"
#include "temp_dir.h"

namespace pellix::testing {
namespace {

pellix::testing::TempDir ServicesDir(const std::string& name) {
    return pellix::testing::TempDir("pellix-services-script-" + name);
}

TEST(ServicesScript, TheLoadingScreenLetsTheGameInWithTheServedIntervals) {
    LoopbackServer server(R"({"TimeBetween2IntersGeneral": 45, "TimeBetween2IntersGameplay": 90})");
    auto dir = ServicesDir("loader");
    // The unnamed stream closes at the end of this statement, so the script is fully written
    // before the binary opens it.
    std::ofstream(dir / "s.txt") << "loading\nwait 1\nstate\nwaitgame\nstate\nplay\nstate\nlog\nevents 50\n";
    // Unlike RunScript, this sends stderr into the same file as stdout, so a stray message there
    // lands among the JSON lines.
    std::string cmd = std::string(PELLIX_BINARY) + " --headless --data-dir '" + dir.string() +
                      "' --remote-config " + server.Url() + " --script '" + (dir / "s.txt").string() + "' >'" +
                      (dir / "out.txt").string() + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << ReadAll(dir / "out.txt");
    std::vector<nlohmann::json> lines;
    std::istringstream out(ReadAll(dir / "out.txt"));
    // parse throws on anything that is not JSON, so one line of stderr text or a blank line fails
    // the test.
    for (std::string l; std::getline(out, l);) lines.push_back(nlohmann::json::parse(l));
    // Three `state` lines, then `log`, then `events`; the other commands print nothing.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0]["scene"], "Loading");
    EXPECT_FALSE(lines[0].contains("blocks"));
    // One second of `wait` fills half the bar, which agrees with the two seconds or more of real
    // time checked once the game is up.
    EXPECT_NEAR(lines[0]["loading"]["progress"].get<double>(), 0.5, 1e-3);
    EXPECT_EQ(lines[1]["scene"], "Game");
    EXPECT_GE(lines[1]["realtime"].get<double>(), 2.0);
    EXPECT_EQ(lines[1]["popups"], nlohmann::json::array({"Home"}));
    EXPECT_EQ(lines[1]["remoteConfig"]["general"], 45.0);
    EXPECT_EQ(lines[1]["remoteConfig"]["gameplay"], 90.0);
    EXPECT_TRUE(lines[2]["isStarted"].get<bool>()) << "play went through the home pop-up";
    EXPECT_NE(lines[3].dump().find("Load Config Completed."), std::string::npos);
    std::vector<std::string> seen;
    // Sink and name are joined because one event can go to both sinks, and each copy is looked for
    // separately.
    for (const auto& e : lines[4]) seen.push_back(e["sink"].get<std::string>() + ":" + e["name"].get<std::string>());
    EXPECT_NE(std::find(seen.begin(), seen.end(), "firebase:login"), seen.end());
    // The banner that the board's start-up shows reaches both sinks.
    EXPECT_NE(std::find(seen.begin(), seen.end(), "firebase:ADS_BANNER_SHOW"), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), "vantor:ADS_BANNER_SHOW"), seen.end());
}

TEST(ServicesScript, LoadingIsOnlyAFirstLineAndTheBoardWaitsForTheGameScene) {
    auto dir = ServicesDir("bad");
    // `loading` is turned down for its place alone, with exit code 2; `place` below is a valid
    // line that fails only when it runs, hence 3.
    auto late = RunScript("frames 1\nloading\n", dir);
    EXPECT_EQ(late.exitCode, 2);
    EXPECT_NE(late.stderrText.find("line 2: 'loading' must be the first command"), std::string::npos);
    auto early = RunScript("loading\nplace 0 0 1\n", dir);
    EXPECT_EQ(early.exitCode, 3);
    EXPECT_NE(early.stderrText.find("the game scene is not up yet"), std::string::npos);
}

}  // namespace
}  // namespace pellix::testing
