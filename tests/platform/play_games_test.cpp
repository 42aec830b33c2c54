// The local leaderboards: only a signed-in player's positive scores, kept
// when they beat the best, listed best first with their day.

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/app_paths.h"
#include "engine/wall_clock.h"
#include "platform/play_games.h"
#include "temp_dir.h"

namespace platform {
namespace {

// Runs the leaderboard tests against static state shared by the whole process, so each test gets
// its own temporary folder and both ends of a test call Reset. The folder is set before the first
// Reset and cleared only after the last.
class PlayGamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::AppPaths::SetPersistentDataPath(dir_.string());
        PlayGames::Reset();
        // Exactly midnight UTC, so a date taken in a zone west of it would read 2025-12-22.
        engine::WallClock::SetFixed(std::chrono::system_clock::from_time_t(1766448000));  // 2025-12-23
    }
    void TearDown() override {
        PlayGames::Reset();
        engine::WallClock::Reset();
        engine::AppPaths::SetPersistentDataPath("");
    }
    pellix::testing::TempDir dir_{"pellix-playgames"};
};

TEST_F(PlayGamesTest, ScoresAreKeptOnlyForASignedInPlayerAndOnlyWhenTheyBeatTheBest) {
    // Starts true so that a false afterwards proves the callback ran, and before ReportScore
    // returned.
    bool answer = true;
    PlayGames::ReportScore(500, "best", [&](bool ok) { answer = ok; });
    EXPECT_FALSE(answer) << "nobody signed in";
    EXPECT_TRUE(PlayGames::LoadScores("best", 5).empty());
    EXPECT_FALSE(PlayGames::ShowLeaderboardUI());

    PlayGames::Authenticate({});
    // 300 is kept, 0 and -4 are not positive, 200 is below 300, 900 beats it and the second 900
    // only ties, which leaves 900 and 300.
    for (std::int64_t s : {300, 0, -4, 200, 900, 900}) PlayGames::ReportScore(s, "best");
    // 7 is far below 900 yet is kept, since each board has its own best.
    PlayGames::ReportScore(7, "highest");
    auto best = PlayGames::LoadScores("best", 5);
    ASSERT_EQ(best.size(), 2u);
    EXPECT_EQ(best[0].score, 900);
    EXPECT_EQ(best[1].score, 300);
    EXPECT_EQ(best[0].date, "2025-12-23");
    EXPECT_EQ(PlayGames::LoadScores("highest", 5).size(), 1u);
    EXPECT_TRUE(PlayGames::ShowLeaderboardUI());

    // Kept across runs, in the data folder.
    PlayGames::Reset();
    // An empty list would make at(0) throw and fail the test.
    EXPECT_EQ(PlayGames::LoadScores("best", 1).at(0).score, 900);
}

TEST_F(PlayGamesTest, SignInFollowsTheConfiguration) {
    PlayGames::SetSignInSucceeds(false);
    bool answer = true;
    PlayGames::Authenticate([&](bool ok) { answer = ok; });
    EXPECT_FALSE(answer);
    EXPECT_FALSE(PlayGames::IsAuthenticated());
    PlayGames::SetSignInSucceeds(true);
    PlayGames::Authenticate([&](bool ok) { answer = ok; });
    EXPECT_TRUE(answer);
    EXPECT_TRUE(PlayGames::IsAuthenticated());
}

}  // namespace
}  // namespace platform
