// The pop-ups around a round, driven through their buttons: rewarded videos
// and interstitials by outcome, the head start and its payment, the
// compliment's coins and hand-over, the rating memory and its daily limit, and
// every pop-up's backdrop keeping the finger off what lies below it.

#include "screens_fixture.h"

#include <chrono>
#include <nlohmann/json.hpp>

#include "engine/application.h"
#include "engine/preferences.h"
#include "game/board/block.h"
#include "game/board/block_index_controller.h"
#include "game/persistence/game_data.h"
#include "game/screens/state_compliment.h"
#include "engine/input.h"
#include "game/screens/state_continue.h"
#include "game/screens/state_game.h"
#include "game/screens/state_rating.h"
#include "game/services/rating_cotroller.h"

namespace pellix::testing {
namespace {

using Names = std::vector<std::string>;

// Plays the pop-ups around a round by pressing their buttons, then checks coins, score, touch,
// revive count and the pop-up that follows. Ads are replaced by hooks on the services: HoldVideos
// stores the callback of a requested video and Finish delivers its outcome, so a test can look at
// the game between the tap and the result. HoldVideos must come before the tap, and Finish after
// it. The tests that loop over cases boot afresh for each one and install their hooks again after
// that.
class RoundScreensTest : public ScreensTest {
protected:
    void TearDown() override {
        // The opener is static and the rating test's version refers to a local vector of that
        // test, so it must not outlive the test.
        engine::Application::SetUrlOpener({});
        ScreensTest::TearDown();
    }
    /// The video is available and its outcome is decided later by `Finish`.
    void HoldVideos() {
        services->isRewardAvailable = [] { return true; };
        services->showRewardVideo = [this](Services::AdResult done, const std::string& reason) {
            videoReasons.push_back(reason);
            pendingVideo = std::move(done);
        };
    }
    void Finish(bool completed) {
        ASSERT_TRUE(pendingVideo) << "no video was asked for";
        // The callback is moved out and the member cleared before the call. A callback that asks
        // for another video can then store it without having it wiped, and the explicit null
        // matters because a moved-from function object need not test as empty.
        auto done = std::move(pendingVideo);
        pendingVideo = nullptr;
        done(completed);
    }
    void Open(const std::string& name) {
        sm->LoadPopup(name, true);
        Seconds(0.5f);
        // The whole list is compared, so the caller must start with no other pop-up open. A failed
        // assert leaves only this helper; the test body itself goes on.
        ASSERT_EQ(Popups(), Names{name});
    }
    // Empty while no video is awaited, which lets the table tests ask whether a tap requested one.
    Services::AdResult pendingVideo;
    Names videoReasons;
};

TEST_F(RoundScreensTest, PriceLadderByContinuesTaken) {
    // The price climbs for the first three steps and then stays at 1000. A negative count also
    // gets the top price, not the first one.
    const std::pair<int, int> cases[] = {{0, 100}, {1, 200}, {2, 500}, {3, 1000}, {7, 1000}, {-1, 1000}};
    for (auto [taken, price] : cases) EXPECT_EQ(StateContinue::PriceFor(taken), price) << taken;
}

TEST_F(RoundScreensTest, CoinContinueTracksItsPriceAndSpendsThroughTheCounter) {
    PlayFromHome();
    // Called directly to count one continue as taken, so the price is the second step, 200: 250
    // coins leave 50, and the paid continue brings the revive count from 1 to 2.
    gm->OnContinue();  // the second continue of the round
    GameData::IncreaseGem(250);
    Open("Continue");
    ASSERT_TRUE(Press("Continue", "OnCoinContinueClicked"));
    ASSERT_EQ(services->events.size(), 1u);
    EXPECT_EQ(services->events[0].first, "continueWithCoin");
    EXPECT_EQ(services->events[0].second, (Services::EventParams{{"price", 200}}));
    EXPECT_EQ(GameData::GetGem(), 50);
    Seconds(1);
    EXPECT_EQ(gm->ReviveTime(), 2);
}

// A merge just before the end of the round leaves the in-game count-up part
// way when "Continue" freezes play: both show the round's score, not a number
// on the way to it.
TEST_F(RoundScreensTest, TheRoundEndsShowingItsTrueScoreEvenMidCountUp) {
    // Stored before play starts, so that the round begins from this score.
    GameData::SaveGame(R"({"score":16972,"blocks":[]})");
    PlayFromHome();
    Seconds(1);
    auto* game = Screen<StateGame>("Game");
    ASSERT_EQ(game->Score->text, "16972");
    gm->PlaySequenceWarning();
    Seconds(3.8f);  // the warning runs 3.94 s
    // Steps frame by frame from just before the warning ends, putting the shown number back to
    // 16000 each time. Whichever frame opens the pop-up, the count-up is therefore unfinished. The
    // limit of 60 frames keeps the loop from hanging if nothing opens.
    for (int i = 0; i < 60 && Popups().empty(); ++i) {
        game->currentDisplayScore = 16000;
        game->UpdateScoreText();
        Frames(1);
    }
    ASSERT_EQ(Popups(), Names{"Continue"});
    Seconds(0.5f);
    EXPECT_EQ(Screen<StateContinue>("Continue")->Score->text, "16972");
    EXPECT_EQ(game->Score->text, "16972") << "the in-game score under the pop-up";
}

// The score can still move after "Continue" opened (a merge whose last tween
// ends later in the frame that ended the round): the pop-up follows it. The
// development key that reloads the stored board stands in for that merge.
TEST_F(RoundScreensTest, ContinueFollowsAScoreThatMovesAfterItOpened) {
    PlayFromHome();
    Seconds(1);
    Open("Continue");
    // The board must be stored before the key is pressed, since the key loads what is stored at
    // that moment.
    GameData::SaveGame(R"({"score":16972,"blocks":[]})");
    engine::Input::KeyDown("l");
    Frames(2);
    ASSERT_EQ(gm->Score(), 16972) << "the reload did not reach the board";
    EXPECT_EQ(Screen<StateContinue>("Continue")->Score->text, "16972");
}

TEST_F(RoundScreensTest, VideoContinueNeedsAnAvailableCompletedVideoAndResumesHalfASecondLater) {
    PlayFromHome();
    Open("Continue");
    ASSERT_TRUE(Press("Continue", "OnVideoContinueClicked"));
    Seconds(0.5f);
    EXPECT_EQ(Popups(), Names{"Continue"}) << "no video available: the tap does nothing";

    HoldVideos();
    Frames(1);  // the button follows availability every frame
    ASSERT_TRUE(Press("Continue", "OnVideoContinueClicked"));
    EXPECT_EQ(videoReasons, Names{"playOn"});
    Finish(false);
    // Longer than the half-second delay of a granted continue, so one started by the cut video
    // would show up here.
    Seconds(0.6f);
    EXPECT_EQ(Popups(), Names{"Continue"}) << "a video cut short gives nothing";
    EXPECT_EQ(gm->ReviveTime(), 0);

    ASSERT_TRUE(Press("Continue", "OnVideoContinueClicked"));
    Finish(true);
    // The checks at 0.4 s and 0.6 s enclose the half-second delay: no revive yet at the first, one
    // at the second.
    Seconds(0.4f);
    EXPECT_EQ(gm->ReviveTime(), 0);
    Seconds(0.2f);
    EXPECT_EQ(gm->ReviveTime(), 1);
    EXPECT_TRUE(Popups().empty());
}

TEST_F(RoundScreensTest, HeadStartIsPaidOnceGoesToTheShopWhenShortAndSurvivesACutVideo) {
    struct Case {
        int coins;
        const char* handler;
        bool videoCompletes;
        int coinsAfter;
        int waitingIndex;  // -1: not boosted
        Names popups;      // right after the tap
    };
    // Exactly 100 coins is enough and leaves 0; 99 buys nothing and puts the shop over the offer.
    // In the last row the video is cut short, yet the boost to index 9 is still given.
    const Case cases[] = {
        {100, "OnCoinBoostClicked", false, 0, 9, {"StartFrom"}},
        {99, "OnCoinBoostClicked", false, 99, -1, {"StartFrom", "Shop"}},
        {0, "OnBoostFreeClicked", false, 0, 9, {"StartFrom"}},
    };
    for (const Case& c : cases) {
        Boot();
        HoldVideos();
        GameData::SetHighestScore(50);
        // Adds the difference, so the balance is exactly the row's amount whatever the boot left
        // in it.
        GameData::IncreaseGem(c.coins - GameData::GetGem());
        Seconds(0.5f);
        ASSERT_TRUE(Press("Home", "OnPlayClick"));
        Seconds(0.6f);
        ASSERT_EQ(Popups(), Names{"StartFrom"}) << "a best score exists";
        int before = gm->CurrentInitBlock()->Index();
        ASSERT_TRUE(Press("StartFrom", c.handler));
        // The second tap lands before the offer has closed. The coins and the waiting block
        // checked below show that it neither pays again nor changes the result.
        ASSERT_TRUE(TapOver("StartFrom", c.handler)) << "a second tap";
        if (pendingVideo) Finish(c.videoCompletes);
        // Kept under the 0.5 s after which a boosted offer closes, so StartFrom is still expected
        // in the list. The further half second below passes that point.
        Seconds(0.45f);
        EXPECT_EQ(Popups(), c.popups) << c.coins << " " << c.handler;
        EXPECT_EQ(GameData::GetGem(), c.coinsAfter) << c.coins << " " << c.handler;
        EXPECT_EQ(gm->CurrentInitBlock()->Index(), c.waitingIndex < 0 ? before : c.waitingIndex);
        if (c.waitingIndex >= 0) {
            Seconds(0.5f);
            EXPECT_TRUE(Popups().empty()) << "the offer closes 0.5 s after the boost";
        }
    }
}

TEST_F(RoundScreensTest, TripleClaimWhileAVideoIsAvailableThenGameOverVideoCoinsAndPacedRestart) {
    HoldVideos();
    Names interstitials;
    services->showInterstitial = [&](Services::AdResult done, const std::string& reason, bool) {
        interstitials.push_back(reason);
        // Reports failure at once; the restart below must go ahead all the same.
        done(false);
    };
    // A negative minimum gap has already passed, so pacing does not hold the interstitial back.
    services->timeBetween2IntersGeneral = [] { return -1.0; };
    PlayFromHome();
    Open("EndWithHighScore");
    ASSERT_TRUE(Press("EndWithHighScore", "OnClaimTripleClicked"));
    ASSERT_TRUE(TapOver("EndWithHighScore", "OnClaimTripleClicked")) << "a second tap";
    Seconds(2.0f);
    // Paying for both taps would give 300. The completed video below then adds 100 to reach 250.
    EXPECT_EQ(GameData::GetGem(), 150) << "no video is shown for it, and it pays once";
    EXPECT_TRUE(videoReasons.empty());
    EXPECT_EQ(Popups(), Names{"GameOver"});

    ASSERT_TRUE(Press("GameOver", "OnFreeCoinClickde"));
    Finish(true);
    EXPECT_EQ(videoReasons, Names{"FreeCoinEnd"});
    EXPECT_EQ(GameData::GetGem(), 250);
    ASSERT_TRUE(Press("GameOver", "OnRestartClicked"));
    Seconds(0.6f);
    EXPECT_EQ(interstitials, Names{"gameoverRestart"});
    EXPECT_TRUE(Popups().empty());
    EXPECT_EQ(gm->Score(), 0);
}

TEST_F(RoundScreensTest, ComplimentPaysFifteenWithOrWithoutInterstitialAndOneTwentyForAVideo) {
    struct Case {
        const char* handler;
        bool interstitial;  // the gameplay clock allows one
        bool videoCompletes;
        int coins;
        bool closes;
    };
    // The first two rows pay the same 15 whether or not an interstitial comes in between. A cut
    // video pays nothing and leaves the compliment open, so the player can still choose.
    const Case cases[] = {
        {"OnNoThanksClicked", false, false, 15, true},
        {"OnNoThanksClicked", true, false, 15, true},
        {"OnMutipleClicked", false, true, 120, true},
        {"OnMutipleClicked", false, false, 0, false},
    };
    for (const Case& c : cases) {
        Boot();
        HoldVideos();
        // Brings the balance to zero, so the coins column is the payment itself.
        GameData::IncreaseGem(-GameData::GetGem());
        Names interstitials;
        services->showInterstitial = [&](Services::AdResult done, const std::string& reason, bool) {
            interstitials.push_back(reason);
            done(false);
        };
        if (c.interstitial) services->timeBetween2IntersGameplay = [] { return -1.0; };
        PlayFromHome();
        gm->SetDisableTouch(true);  // as the board does on a new record
        // Set before opening, because the pop-up takes its number from it. Index 9 is shown as
        // 1024, two to the tenth power.
        StateCompliment::Index = 9;
        Open("Compliment");
        auto* screen = Screen<StateCompliment>("Compliment");
        EXPECT_EQ(screen->BlockNumber->text, "1024");
        EXPECT_EQ(screen->ComplimentText->text, StateCompliment::Message("1024"));
        ASSERT_TRUE(Press("Compliment", c.handler));
        if (pendingVideo) Finish(c.videoCompletes);
        Seconds(1.5f);
        EXPECT_EQ(GameData::GetGem(), c.coins) << c.handler << " " << c.interstitial;
        EXPECT_EQ(Popups().empty(), c.closes) << c.handler;
        // While the compliment is still up, as after the cut video, touch must remain disabled.
        EXPECT_EQ(gm->DisableTouch(), !c.closes) << "touch comes back as the compliment closes";
        EXPECT_EQ(interstitials,
                  c.interstitial ? Names{"complimentNothanks"} : Names{}) << c.handler;
    }
}

TEST_F(RoundScreensTest, ComplimentHandsOverToTerminateWhenTheRangeMoves) {
    PlayFromHome();
    // No shot is fired: this restored pair of equal blocks is enough to set off the chain. Rating
    // comes first, and dismissing each pop-up brings the next, Compliment and then Terminate.
    gm->RestoreBlock({-1, 0.5f, 0}, {0, 0, 0}, 12);
    gm->RestoreBlock({-1, 1.52f, 0}, {0, 0, 0}, 12);
    Seconds(1.5f);
    ASSERT_EQ(Popups(), Names{"Rating"});
    ASSERT_TRUE(Press("Rating", "OnLaterClicked"));
    Seconds(1);
    ASSERT_EQ(Popups(), Names{"Compliment"});
    ASSERT_TRUE(Press("Compliment", "OnNoThanksClicked"));
    Seconds(1);
    EXPECT_EQ(Popups(), Names{"Terminate"});
    EXPECT_EQ(BlockIndexController::instance()->BotLimit(), 1);
}

TEST_F(RoundScreensTest, RatingOpensTheStorePageEachTimeRemembersItAndThenNeverAsks) {
    Names opened;
    // Records the address in place of opening it, so both calls can be counted.
    engine::Application::SetUrlOpener([&](const std::string& url) { opened.push_back(url); });
    EXPECT_TRUE(StateRating::CanShowRating());
    EXPECT_FALSE(RatingCotroller::isRated());
    RatingCotroller::Rate();
    RatingCotroller::Rate();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], "https://play.google.com/store/apps/details?id=com.pellix.pellix3d");
    EXPECT_EQ(engine::Preferences::GetInt("rate"), 1);
    EXPECT_TRUE(RatingCotroller::isRated());
    EXPECT_FALSE(StateRating::CanShowRating()) << "once rated, never again";
}

TEST_F(RoundScreensTest, RatingPromptShowsOncePerUtcDay) {
    using namespace std::chrono;
    // One hour before midnight UTC. The two hours added below reach 01:00 on the 24th, which shows
    // that the limit follows the calendar day and not 24 elapsed hours.
    engine::WallClock::SetFixed(sys_days{year{2026} / 12 / 23} + hours{23});
    sm->CloseAllNow();
    Open("Rating");
    // Merely showing the prompt uses up the day; no button has been pressed yet.
    EXPECT_FALSE(StateRating::CanShowRating());
    ASSERT_TRUE(Press("Rating", "OnRateClicked"));
    Seconds(1);
    EXPECT_EQ(Popups(), Names{"Compliment"});
    // A remembered rating would block the prompt for good, so it is cleared to leave the daily
    // limit as the only rule under test.
    engine::Preferences::SetInt("rate", 0);
    engine::WallClock::Advance(hours{2});
    EXPECT_TRUE(StateRating::CanShowRating()) << "a new UTC day";
}

TEST_F(RoundScreensTest, EveryRoundPopupsBackdropKeepsTheFingerOffTheGameBelow) {
    PlayFromHome();
    Seconds(0.5f);
    for (const char* name :
         {"Continue", "GameOver", "EndWithHighScore", "Terminate", "StartFrom", "Compliment", "Rating"}) {
        Open(name);
        // Remembered by pointer: a shot would put another block in its place, and the board's
        // block count is a second sign.
        Block* waiting = gm->CurrentInitBlock();
        size_t onBoard = gm->Blocks().size();
        // Where the pause button is, then a shot's drag low on the screen.
        engine::Input::PointerDown({98, 118});
        engine::Input::PointerUp();
        engine::Input::PointerDown({540, 1800});
        engine::Input::PointerMove({700, 1800});
        engine::Input::PointerUp();
        Seconds(0.5f);
        // On failure, names the graphic that lies under the pause tap, which tells a missing
        // backdrop from one placed too low in the drawing order.
        if (Popups() != Names{name}) {
            auto* ui = engine::ui::UiSystem::Current();
            engine::ui::Graphic* hit = ui->Raycast({98, 118});
            ADD_FAILURE() << name << " hit " << (hit ? hit->gameObject().name() : "nothing");
        }
        EXPECT_EQ(Popups(), Names{name}) << name << ": the pause did not open";
        EXPECT_EQ(gm->CurrentInitBlock(), waiting) << name << ": nothing was shot";
        EXPECT_EQ(gm->Blocks().size(), onBoard) << name;
        // The next name's Open expects its pop-up to be the only one.
        sm->CloseAllNow();
    }
}

}  // namespace
}  // namespace pellix::testing
