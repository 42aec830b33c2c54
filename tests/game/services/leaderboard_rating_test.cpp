// Play Games sign-in, the two leaderboards and their pop-up, the session
// flag, and the store rating with its in-app review fallback.

#include <gtest/gtest.h>

#include "engine/preferences.h"
#include "game/core/build_config.h"
#include "game/persistence/game_data.h"
#include "game/screens/sign_in_notice.h"
#include "game/screens/state_home.h"
#include "game/screens/state_leaderboard.h"
#include "game/screens/state_manager.h"
#include "game/core/game_event_log.h"
#include "game/services/google_player_service_mgr.h"
#include "game/services/rating_cotroller.h"
#include "platform/play_games.h"
#include "services_fixture.h"

namespace pellix::testing {
namespace {

// Takes the game through sign-in, score posting, the boards and the rating, and checks what the
// player would see: the open pop-ups, the notice, the stored preferences and the log. The tests
// boot through BootPlayable, so that the home pop-up is settled before anything is pressed. A
// store visit leaves one log line, and this is its whole text, which StoreOpens compares for
// equality. Preferences live in the data folder, so a second boot in the same test acts as the
// player's next launch.
const std::string kStorePage = "open URL: https://play.google.com/store/apps/details?id=com.pellix.pellix3d";

class LeaderboardTest : public ServicesTest {
protected:
    void BootPlayable() {
        Boot();
        Frames(30);  // the home pop-up is open and settled
    }
    std::vector<std::string> Popups() { return StateManager::instance()->ShowingPopupNames(); }
    // Counts over the lines TakeNew hands out, which is why the tests call TakeNew once just
    // before the action: lines taken there no longer count here.
    static int StoreOpens() {
        int n = 0;
        for (const auto& l : engine::Log::TakeNew()) n += l.text == kStorePage;
        return n;
    }
};

TEST_F(LeaderboardTest, TheFirstLaunchSignsInOnlyFromTheButtonAndTheSecondPressOpensTheBoards) {
    BootPlayable();
    EXPECT_FALSE(platform::PlayGames::IsAuthenticated()) << "no silent sign-in on a first launch";
    EXPECT_FALSE(GameData::IsLoginedLB());

    // The pointer belongs to this run of the game and must not be used after the next boot, which
    // destroys the app.
    auto* home = dynamic_cast<StateHome*>(StateManager::instance()->FindPopupByName("Home"));
    ASSERT_TRUE(home);
    // Set by hand so that the false below shows the press itself cleared it.
    GameEventLog::sessionFlag = true;
    home->OnLeaderboardClicked();
    EXPECT_TRUE(platform::PlayGames::IsAuthenticated());
    EXPECT_TRUE(GameData::IsLoginedLB());
    EXPECT_FALSE(GameEventLog::sessionFlag);
    Frames(30);
    EXPECT_EQ(Popups(), std::vector<std::string>{"Home"}) << "the sign-in does not open the boards";
    // What the service shows as it signs the player in, for a while.
    auto* notice = app_->engine().world().FindObjectOfType<SignInNotice>();
    ASSERT_NE(notice, nullptr) << "the sign-in shows nothing";
    ASSERT_NE(notice->Message, nullptr);
    EXPECT_EQ(notice->Message->text, SignInNotice::kSignedIn);
    // At 60 frames a second this is the whole life of the notice plus half a second to spare.
    Frames(static_cast<int>(SignInNotice::kSeconds * 60) + 30);
    EXPECT_EQ(app_->engine().world().FindObjectOfType<SignInNotice>(), nullptr);
    EXPECT_TRUE(GameEventLog::sessionFlag) << "back from the sign-in, as a phone's return re-arms it";

    home->OnLeaderboardClicked();
    Frames(30);
    EXPECT_EQ(Popups(), (std::vector<std::string>{"Home", "Leaderboard"}));
    EXPECT_FALSE(GameEventLog::sessionFlag);
    dynamic_cast<StateLeaderboard*>(StateManager::instance()->FindPopupByName("Leaderboard"))->OnCloseClicked();
    Frames(30);
    EXPECT_EQ(Popups(), std::vector<std::string>{"Home"});
    EXPECT_TRUE(GameEventLog::sessionFlag) << "the boards closed re-arm it, as a phone's return does";

    // The next launch signs in silently.
    BootPlayable();
    // Nothing is pressed after this boot; the login stored by the earlier run in the same folder
    // is what lets the start sign in.
    EXPECT_TRUE(platform::PlayGames::IsAuthenticated());
}

TEST_F(LeaderboardTest, AFailedSignInIsRememberedSoTheNextLaunchDoesNotTrySilently) {
    // Plays the part of an earlier run that signed in: the mark is written with no game running,
    // and the preferences are closed again so the boot can open them itself.
    engine::Preferences::Open(dir_.string());
    GameData::LoginLB();
    engine::Preferences::Close();
    options.platform.signInSucceeds = false;
    BootPlayable();
    EXPECT_FALSE(platform::PlayGames::IsAuthenticated());
    // The fallback of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(engine::Preferences::GetInt("isLoginLB", -1), 0);
    // The button tries again, and the player is told it failed.
    Services::Get().ShowLeaderboardsUI();
    Frames(2);
    auto* notice = app_->engine().world().FindObjectOfType<SignInNotice>();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->Message->text, SignInNotice::kFailed);
}

TEST_F(LeaderboardTest, PostedScoresAreListedBestFirstAndZeroPostsNothing) {
    BootPlayable();
    Services::Get().ShowLeaderboardsUI();  // signs in
    // These come after the sign-in, so the empty lists below are due to the zeros and not to a
    // signed-out player.
    Services::Get().PostBestScore(0);
    Services::Get().PostHighestIndex(0);
    EXPECT_TRUE(platform::PlayGames::LoadScores(BuildConfig::kLeaderboardBestScore, 5).empty());
    EXPECT_TRUE(platform::PlayGames::LoadScores(BuildConfig::kLeaderboardHighestIndex, 5).empty());

    // The lower score goes first, so finding 2048 on top shows the list is sorted. The fraction is
    // cut, not rounded: 1520.7 is listed as 1520, not 1521.
    Services::Get().PostBestScore(1520.7);
    Services::Get().PostBestScore(2048);
    Services::Get().PostHighestIndex(9);
    // The player is signed in by now, so this call opens the boards, where the first one only
    // signed in.
    Services::Get().ShowLeaderboardsUI();
    Frames(30);
    auto* board = dynamic_cast<StateLeaderboard*>(StateManager::instance()->FindPopupByName("Leaderboard"));
    ASSERT_TRUE(board);
    EXPECT_EQ(board->BestScoreRows[0].value->text, "2048");
    EXPECT_EQ(board->BestScoreRows[1].value->text, "1520");
    // Two scores were posted, so the third row is hidden.
    EXPECT_FALSE(board->BestScoreRows[2].root->activeSelf());
    EXPECT_FALSE(board->BestScoreEmpty->activeSelf());
    EXPECT_EQ(board->HighestRows[0].value->text, "1024") << "index 9 is the 1024 cube";
    EXPECT_FALSE(board->HighestRows[0].date->text.empty());
    board->OnCloseClicked();
    Frames(30);
    EXPECT_EQ(Popups(), std::vector<std::string>{"Home"});
}

TEST_F(LeaderboardTest, RateOpensTheStorePageEveryTimeAndRemembersTheFirst) {
    BootPlayable();
    EXPECT_FALSE(Services::Get().IsRated());
    engine::Log::TakeNew();
    Services::Get().Rate();
    EXPECT_TRUE(Services::Get().IsRated());
    EXPECT_EQ(engine::Preferences::GetInt("rate", 0), 1);
    Services::Get().Rate();
    // Both presses are counted together, since nothing has taken log lines in between.
    EXPECT_EQ(StoreOpens(), 2);
}

TEST_F(LeaderboardTest, TheInAppReviewFallsBackToTheStorePageWhenAStepFails) {
    struct Case {
        bool request, launch;
        int storeOpens;
        bool shown;
    };
    // When both steps succeed the review is shown and the store stays closed. When either the
    // request or the launch fails, the store page opens once and no review is shown.
    for (Case c : {Case{true, true, 0, true}, Case{false, true, 1, false}, Case{true, false, 1, false}}) {
        SCOPED_TRACE(std::to_string(c.request) + std::to_string(c.launch));
        options.platform.reviewRequestSucceeds = c.request;
        options.platform.reviewLaunchSucceeds = c.launch;
        BootPlayable();
        engine::Log::TakeNew();
        // Fetched anew in each round, because the boot has replaced the app.
        RatingCotroller* rating = RatingCotroller::instance();
        rating->InAppRateAndroid();
        Frames(3);
        bool shown = engine::Log::Contains("in-app review shown");
        EXPECT_EQ(StoreOpens(), c.storeOpens);
        EXPECT_EQ(shown, c.shown);
        // The review info must be gone after all three outcomes, the successful one included.
        EXPECT_FALSE(rating->_playReviewInfo.has_value());
        EXPECT_FALSE(Services::Get().IsRated()) << "the review flow is not the rating prompt";
        // Contains looks through the kept log, so the first case's review line must not be left
        // for the next case to find.
        engine::Log::Reset();
    }
}

}  // namespace
}  // namespace pellix::testing
