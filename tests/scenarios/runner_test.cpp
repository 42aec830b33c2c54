/*
 * Runs the real game binary headless on small scripts and checks its exit code, its error text and
 * the JSON lines it prints. Most of the tests go through `RunScript`, giving it a script, a
 * temporary directory and, where it matters, a seed. They cover repeatable output for a given
 * seed, refusal of a bad script before its first command runs, and the reading back of `state`,
 * `prefs` and `log`.
 */
#include <gtest/gtest.h>

#include "script_helper.h"
#include "temp_dir.h"

using pellix::testing::RunScript;

namespace {
pellix::testing::TempDir RunnerDir(const std::string& name) {
    return pellix::testing::TempDir("pellix-runner-" + name);
}

// A shooter that aims left, middle and right in turn, with drops in between.
std::string Game() {
    std::string s = "play\n";
    const int xs[] = {300, 540, 780, 420, 660};
    // The aim repeats every five shots. The longer wait follows shots 6, 13 and 20, counted from
    // 0.
    for (int i = 0; i < 25; ++i) {
        s += "down 540 1200\nmove " + std::to_string(xs[i % 5]) + " 1200\nup\nwait 0.6\n";
        if (i % 7 == 6) s += "wait 4\n";
    }
    return s + "state\nlog\n";
}
}  // namespace

TEST(Runner, SameSeedAndScriptPrintTheSameOutput) {
    // Each run gets its own directory, so nothing stored by one can change the start of the next
    // and only the seed tells them apart.
    auto a = RunScript(Game(), RunnerDir("a"), 42);
    auto b = RunScript(Game(), RunnerDir("b"), 42);
    ASSERT_EQ(a.exitCode, 0) << a.stderrText;
    EXPECT_EQ(a.stdoutText, b.stdoutText);
    auto s = a.States().at(0);
    EXPECT_GT(s["blocks"].size(), 5u) << "the shots landed in the pit";
    auto c = RunScript(Game(), RunnerDir("c"), 43);
    EXPECT_NE(a.stdoutText, c.stdoutText) << "another seed deals other numbers";
}

TEST(Runner, BadLinesStopTheRunBeforeAnythingRuns) {
    struct Case {
        std::string script;
        std::string message;
    };
    const Case cases[] = {
        {"play\njump 3\n", "line 2: unknown command 'jump'"},
        {"frames\n", "line 1: 'frames' is missing an argument"},
        {"frames ten\n", "line 1: 'frames': expected a whole number"},
        {"down 1 2 3\n", "line 1: 'down' has too many arguments"},
        {"# fine\n\nkey F1\n", "line 3: 'key': unknown key 'F1'"},
        {"place 2 x 1\n", "line 1: 'place': expected a number, got 'x'"},
        {"play\npress Nowhere OnNothing\n", "line 2: unknown screen 'Nowhere'"},
    };
    for (const Case& c : cases) {
        auto dir = RunnerDir("bad");
        auto r = RunScript("pref marker 1\n" + c.script, dir);
        EXPECT_NE(r.exitCode, 0) << c.script;
        // The marker line is line 1, so the numbers above move down by one.
        std::string expected = c.message;
        auto p = expected.find("line ") + 5;
        int n = std::stoi(expected.substr(p));
        expected.replace(p, std::to_string(n).size(), std::to_string(n + 1));
        EXPECT_NE(r.stderrText.find(expected), std::string::npos) << r.stderrText;
        EXPECT_EQ(std::count(r.stderrText.begin(), r.stderrText.end(), '\n'), 1) << "one line";
        EXPECT_TRUE(r.stdoutText.empty());
    }
}

TEST(Runner, UnreadableScriptFileIsAClearError) {
    std::string cmd = std::string(PELLIX_BINARY) + " --headless --script /nonexistent/x.txt 2>&1";
    // `popen` hands back only stdout, so `2>&1` is needed to see the error message.
    FILE* p = popen(cmd.c_str(), "r");
    char buf[512] = {};
    size_t n = fread(buf, 1, sizeof buf - 1, p);
    int status = pclose(p);
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_NE(std::string(buf, n).find("cannot read the script '/nonexistent/x.txt'"), std::string::npos);
}

TEST(Runner, StateListsTheBoardAndPrefsAndLogReadBack) {
    auto r = RunScript("play\nplace 3 -1 0.5 90\npref coinsTest 12\npref name abc\nframes 1\nstate\nprefs\nlog\nlog\n",
                       RunnerDir("state"));
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    // Only `state`, `prefs` and the two `log` commands print, one line each, which fixes the
    // indexes used below.
    ASSERT_EQ(r.lines.size(), 4u);
    const auto& s = r.lines[0];
    for (const char* key : {"frame", "time", "realtime", "timeScale", "score", "highestIndex", "botLimit", "topLimit",
                            "comboCount", "reviveTime", "isFinish", "isDanger", "isStarted", "disableTouch",
                            "dropTimer", "canDropTimerTick", "gauge", "waiting", "blocks"})
        EXPECT_TRUE(s.contains(key)) << key;
    EXPECT_EQ(s["blocks"][0]["index"], 3);
    // The optional fourth argument of `place` is an angle in degrees.
    EXPECT_NEAR(s["blocks"][0]["rotZ"].get<double>(), 90, 0.5);
    // The number comes back as a JSON number, not as the text "12".
    EXPECT_EQ(r.lines[1]["coinsTest"], 12);
    EXPECT_EQ(r.lines[1]["name"], "abc");
    EXPECT_TRUE(r.lines[2].is_array());
    EXPECT_TRUE(r.lines[3].empty()) << "log shows only what is new since the last log";
}
