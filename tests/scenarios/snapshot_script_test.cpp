/*
 * Checks that a board stored by `pause` in one process comes back in the next, by running the
 * binary twice on one data folder and comparing the first state of each run. The folder object
 * must outlive both runs, as its destructor deletes what was stored.
 */
#include "script_helper.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

TEST(SnapshotScripted, PauseStoresTheBoardAndTheNextRunRestoresIt) {
    pellix::testing::TempDir dir("pellix-snap");
    auto first = pellix::testing::RunScript(
        "play\nplace 0 -1 0.5\nplace 0 -1 1.52\nplace 3 1.5 0.5 90\nwait 1\npause\nstate\nprefs\n", dir);
    ASSERT_EQ(first.exitCode, 0) << first.stderrText;
    auto saved = first.States().at(0);
    // Another seed than the first run's default of 1, so a matching waiting cube is not just the
    // same deal repeated.
    auto second = pellix::testing::RunScript("play\nstate\n", dir, 55);
    ASSERT_EQ(second.exitCode, 0) << second.stderrText;
    auto restored = second.States().at(0);
    EXPECT_EQ(restored["score"], saved["score"]);
    ASSERT_EQ(restored["blocks"].size(), saved["blocks"].size());
    for (size_t i = 0; i < saved["blocks"].size(); ++i) {
        EXPECT_EQ(restored["blocks"][i]["index"], saved["blocks"][i]["index"]);
        EXPECT_NEAR(restored["blocks"][i]["x"].get<double>(), saved["blocks"][i]["x"].get<double>(), 1e-3);
        EXPECT_NEAR(restored["blocks"][i]["y"].get<double>(), saved["blocks"][i]["y"].get<double>(), 1e-3);
        EXPECT_NEAR(restored["blocks"][i]["rotZ"].get<double>(), saved["blocks"][i]["rotZ"].get<double>(), 1e-3);
    }
    EXPECT_EQ(restored["waiting"]["index"], saved["waiting"]["index"]);
}
