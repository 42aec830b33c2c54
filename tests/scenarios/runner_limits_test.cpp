// The runner refuses values it cannot honour, prints whatever text it holds,
// and reports a screenshot it could not write.

#include <gtest/gtest.h>

#include "script_helper.h"
#include "temp_dir.h"

using pellix::testing::ReadAll;
using pellix::testing::RunScript;

namespace {
pellix::testing::TempDir LimitsDir(const std::string& name) {
    return pellix::testing::TempDir("pellix-limits-" + name);
}
}  // namespace

TEST(RunnerLimits, OutOfRangeValuesAreRefusedNamingTheLine) {
    struct Case {
        const char* line;
        const char* message;
    };
    // The message quotes the value as the script spells it, 1e300 and not its digits. 1e39 fits a
    // double but lies beyond the largest float, about 3.4e38.
    const Case cases[] = {
        {"wait -5", "line 2: 'wait': -5 is out of range (0 to 3600)"},
        {"wait 1e300", "line 2: 'wait': 1e300 is out of range (0 to 3600)"},
        {"frames 100000000", "line 2: 'frames': 100000000 is out of range (0 to 216000)"},
        {"place 2000 0 0.5", "line 2: 'place': 2000 is out of range (0 to 1000)"},
        {"place 3 0 1e39", "line 2: 'place': 1e39 is out of range (-1000 to 1000)"},
        {"down 1e300 5", "line 2: 'down': 1e300 is out of range (-100000 to 100000)"},
        {"screen 100000 960", "line 2: 'screen': 100000 is out of range (64 to 4096)"},
        {"screen 540 0", "line 2: 'screen': 0 is out of range (64 to 4096)"},
    };
    for (const Case& c : cases) {
        auto r = RunScript(std::string("state\n") + c.line + "\nstate\n", LimitsDir("range"));
        EXPECT_EQ(r.exitCode, 2) << c.line;
        EXPECT_NE(r.stderrText.find(c.message), std::string::npos) << c.line << ": " << r.stderrText;
        EXPECT_TRUE(r.stdoutText.empty()) << "nothing ran: " << c.line;
    }
}

TEST(RunnerLimits, SeedMustBeAWholeNumberInRange) {
    auto dir = LimitsDir("seed");
    std::ofstream(dir / "s.txt") << "state\n";
    // 18446744073709551616 is 2^64, one more than an unsigned 64-bit integer holds. 1e23 is whole
    // in value, but the exponent form is refused.
    for (const char* seed : {"-1", "1e23", "18446744073709551616", "x"}) {
        // The seed goes into the command as text, since values like `x` and -1 must reach the
        // binary's own parser unchanged. The four runs share one directory, and each redirect
        // truncates `err`, so the search sees only the current seed's message.
        std::string cmd = std::string(PELLIX_BINARY) + " --headless --seed " + seed + " --data-dir '" +
                          dir.string() + "' --script '" + (dir / "s.txt").string() + "' >'" +
                          (dir / "out").string() + "' 2>'" + (dir / "err").string() + "'";
        int status = std::system(cmd.c_str());
        EXPECT_EQ(WEXITSTATUS(status), 2) << seed;
        EXPECT_NE(ReadAll(dir / "err").find(std::string("--seed: expected a whole number from 0 to "
                                                        "18446744073709551615, got '") + seed + "'"),
                  std::string::npos)
            << seed;
    }
    // The upper end belongs to the range: 2^64 - 1 is accepted.
    auto a = RunScript("state\n", LimitsDir("s1"), 18446744073709551615ull);
    EXPECT_EQ(a.exitCode, 0) << a.stderrText;
}

// Numbers a range cannot hold back: NaN compares false with both ends.
TEST(RunnerLimits, NumberOptionsRefuseNaNAndInfinity) {
    for (const char* args : {"--fetch-timeout nan", "--fetch-timeout inf", "--safe-area nan", "--safe-area -inf",
                             "--safe-area-bottom nan"}) {
        // The 1 is the seed, given here only so that the extra options can follow it. `-inf`
        // starts with a dash like an option, yet it has to be read as the value and fail as a
        // number.
        auto r = RunScript("state\n", LimitsDir("nan"), 1, args);
        EXPECT_NE(r.exitCode, 0) << args;
        EXPECT_TRUE(r.stdoutText.empty()) << "nothing ran: " << args;
        EXPECT_NE(r.stderrText.find("expected a number"), std::string::npos) << args << ": " << r.stderrText;
    }
}

// A stored text that is not UTF-8 (and the log line quoting it) prints
// replaced, on this run and on the next one over the same folder.
TEST(RunnerLimits, TextThatIsNotUtf8PrintsReplaced) {
    // Both runs must use this same directory: the second script only prints, so its text can come
    // from nowhere but what the first run stored.
    auto dir = LimitsDir("utf8");
    for (int run = 0; run < 2; ++run) {
        auto r = RunScript(run == 0 ? "pref k \xff\xfe\nprefs\nlog\n" : "prefs\n", dir);
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        ASSERT_GE(r.lines.size(), 1u);
        // The bytes FF and FE never occur in UTF-8, so each is replaced by its own U+FFFD, which
        // is EF BF BD when encoded: two bytes in, two replacement characters out.
        EXPECT_EQ(r.lines[0]["k"], "\xEF\xBF\xBD\xEF\xBF\xBD") << r.stdoutText;
    }
}

TEST(RunnerLimits, ScreenshotThatCannotBeWrittenFailsTheRun) {
    // /dev/full is a Linux device that opens normally and fails on writing as if the disk were
    // full, so the error shows only once data is written out.
    auto r = RunScript("frames 2\nshot /dev/full\nstate\n", LimitsDir("full"));
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.stderrText.find("line 2: screenshot failed: could not write /dev/full"), std::string::npos)
        << r.stderrText;
    EXPECT_TRUE(r.stdoutText.empty()) << "the run stopped there";
}
