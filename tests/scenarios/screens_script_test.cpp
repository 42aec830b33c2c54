// The screens through the real binary: `press` clicks through hit testing and
// refuses what no finger could press, `play` goes through the home pop-up,
// bad `press` lines stop the run before it starts, the mail link reaches the
// log, and leaving a round for the home screen stores the board that play
// restores.

#include <gtest/gtest.h>

#include <algorithm>

#include "script_helper.h"
#include "temp_dir.h"

using pellix::testing::RunScript;

namespace {

// The temporary folder lives only until the end of the statement that calls RunScript, so its
// files are gone when the checks run. That works because RunScript has already read the output
// into the result.
pellix::testing::TempDir ScreensDir(const std::string& name) {
    return pellix::testing::TempDir("pellix-screens-script-" + name);
}

// rfind with start 0 can match only at the beginning, so this is a prefix test: a log text with
// the prefix further in does not count.
bool LogHas(const nlohmann::json& log, const std::string& prefix) {
    return std::any_of(log.begin(), log.end(), [&](const nlohmann::json& l) {
        return l["text"].get<std::string>().rfind(prefix, 0) == 0;
    });
}

TEST(ScreensScript, PressesGoThroughHitTestingAndPlayThroughTheHomePopup) {
    auto r = RunScript(
        "state\n"
        "play\nstate\n"
        "press Game OnPauseClicked\nwait 0.5\npress Pause MailUsClicked\nstate\nlog\n",
        ScreensDir("press"));
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    // Three `state` lines and one `log` print one JSON line each; `play`, `press` and `wait` print
    // none. The count is asserted because the indexing below relies on it.
    ASSERT_EQ(r.lines.size(), 4u);
    const auto& launch = r.lines[0];
    EXPECT_EQ(launch["popups"], nlohmann::json::array({"Home"}));
    EXPECT_EQ(launch["state"], "Game");
    // The state is already Game at launch, yet time stands still until `play` closes the home
    // pop-up.
    EXPECT_EQ(launch["timeScale"], 0.0);
    const auto& playing = r.lines[1];
    EXPECT_TRUE(playing["popups"].empty());
    EXPECT_EQ(playing["timeScale"], 1.0);
    EXPECT_TRUE(playing["isStarted"].get<bool>());
    EXPECT_EQ(r.lines[2]["popups"], nlohmann::json::array({"Pause"}));
    EXPECT_TRUE(LogHas(r.lines[3], "open URL: mailto:"));
    for (const char* key : {"coins", "best", "hammers", "colorHammers", "piggyBank", "piggyOffer"})
        EXPECT_TRUE(playing.contains(key)) << key;
}

// A press no finger could make stops the run on that line, says why, and
// leaves the game untouched: what ran before it is printed, nothing after.
TEST(ScreensScript, APressNoFingerCouldMakeStopsTheRunAndSaysWhy) {
    // `script` has one `state` before the refused press and one after it; `message` need only
    // occur somewhere in stderr.
    struct Case {
        std::string script, message;
    };
    // The first script never plays, so Home still lies over the pause button. Its message ends at
    // 'Home/ and leaves open which object under Home does the covering.
    const Case cases[] = {
        {"wait 0.5\nstate\npress Game OnPauseClicked\nstate\n",
         "line 3: press Game OnPauseClicked: the button is covered at its centre by 'Home/"},
        {"play\nstate\npress Game OnBoosterColorClicked\nstate\n",
         "line 3: press Game OnBoosterColorClicked: the button is inactive"},
        {"play\nstate\npress Game OnPiggyBankFreeCoinClicked\nstate\n",
         "line 3: press Game OnPiggyBankFreeCoinClicked: the button is hidden"},
        {"play\nstate\npress Home OnPlayClick\nstate\n", "line 3: press Home OnPlayClick: the button is inactive"},
    };
    for (const Case& c : cases) {
        auto r = RunScript(c.script, ScreensDir("unreachable"));
        EXPECT_EQ(r.exitCode, 3) << c.script;
        EXPECT_NE(r.stderrText.find(c.message), std::string::npos) << c.script << r.stderrText;
        // One state, not two: the `state` after the refused press never ran.
        EXPECT_EQ(r.States().size(), 1u) << c.script;
    }
}

TEST(ScreensScript, BadPressLinesStopTheRunBeforeAnythingRuns) {
    struct Case {
        std::string script, message;
    };
    // The good `play` ahead of the first bad line does not save that script, and screen names are
    // case-sensitive: `home` is not `Home`.
    const Case cases[] = {
        {"play\npress Home OnNothing\n", "line 2: unknown handler 'OnNothing' on screen 'Home'"},
        {"press home OnPlayClick\n", "line 1: unknown screen 'home'"},
        {"press Game\n", "line 1: 'press' is missing an argument"},
    };
    for (const Case& c : cases) {
        auto r = RunScript(c.script, ScreensDir("bad"));
        EXPECT_NE(r.exitCode, 0) << c.script;
        EXPECT_NE(r.stderrText.find(c.message), std::string::npos) << r.stderrText;
        EXPECT_EQ(std::count(r.stderrText.begin(), r.stderrText.end(), '\n'), 1);
        EXPECT_TRUE(r.stdoutText.empty());
    }
}

TEST(ScreensScript, HomeFromPauseStoresTheBoardThatPlayRestores) {
    const std::string board =
        "{\"score\":96,\"currentNumIndex\":2,\"highestIndex\":6,\"reviveTime\":0,\"blocks\":["
        "{\"posX\":-1,\"posY\":0.5,\"posZ\":0,\"rotX\":0,\"rotY\":0,\"rotZ\":0,\"index\":3},"
        "{\"posX\":1.5,\"posY\":0.5,\"posZ\":0,\"rotX\":0,\"rotY\":0,\"rotZ\":0,\"index\":5}]}";
    // The JSON holds no line break, so it stays one `pref` line ahead of the first `play`.
    auto r = RunScript("pref gameData " + board +
                           "\nplay\nwait 0.5\nstate\n"
                           "press Game OnPauseClicked\nwait 0.5\npress Pause OnHomeClicked\nwait 1\n"
                           "state\nprefs\nplay\nwait 0.5\nstate\n",
                       ScreensDir("home"));
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    // Printed in order: the board in play, the home screen, the prefs, the board after the second
    // `play`.
    ASSERT_EQ(r.lines.size(), 4u);
    const auto& before = r.lines[0];
    const auto& home = r.lines[1];
    const auto& after = r.lines[3];
    EXPECT_EQ(home["popups"], nlohmann::json::array({"Home"}));
    EXPECT_FALSE(home["isStarted"].get<bool>());
    EXPECT_FALSE(r.lines[2]["gameData"].get<std::string>().empty());
    EXPECT_EQ(after["score"], before["score"]);
    // Asserted, since the loop indexes both arrays by the first one's size. Cubes are paired by
    // their place in the array, so their order must survive too.
    ASSERT_EQ(after["blocks"].size(), before["blocks"].size());
    for (size_t i = 0; i < before["blocks"].size(); ++i) {
        EXPECT_EQ(after["blocks"][i]["index"], before["blocks"][i]["index"]);
        EXPECT_NEAR(after["blocks"][i]["x"].get<double>(), before["blocks"][i]["x"].get<double>(), 0.01);
    }
}

}  // namespace
