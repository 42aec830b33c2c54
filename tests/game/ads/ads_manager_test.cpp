/*
 * Runs the advert facade inside the booted game and checks when adverts show, how callers are
 * answered and what happens to game time. A test sets what the agent reports, asks AdsManager for
 * an advert, lets time pass with Seconds and reads the agent's counters. SDK events are raised on
 * the agent and handled in the frame that Drain runs, while availability is expected at once. The
 * time scale and GameEventLog::sessionFlag carry over from one request to the next, so the order
 * of steps within a test matters.
 */
#include "game/ads/ads_manager.h"

#include <gtest/gtest.h>

#include <thread>

#include "ads_fixture.h"
#include "engine/time.h"
#include "engine/ui/ui_system.h"
#include "game/ads/loading_overlay.h"
#include "game/ads/splash_ad_callback.h"
#include "game/persistence/game_data.h"

namespace pellix::testing {
namespace {

class FacadeTest : public AdsTest {
protected:
    // `last` starts true so that a refusal is seen as a change to false; `n` shows whether the
    // answer came exactly once.
    struct Calls {
        int n = 0;
        bool last = true;
    };
    // The returned callback holds `c` by reference, so the Calls must outlive the request.
    Services::AdResult Count(Calls& c) {
        return [&c](bool ok) {
            ++c.n;
            c.last = ok;
        };
    }
    void Foreground() { app_->Pause(false); }
};

TEST_F(FacadeTest, InterstitialShowsTheLoadingOverlayFirstAndRefusesASecondBeforeTheForeground) {
    agent->interstitialReady = true;
    Calls first;
    ASSERT_TRUE(GameEventLog::sessionFlag);
    ads->ShowInterstitial(Count(first), "PauseRestart", false);
    LoadingOverlay* overlay = LoadingOverlay::instance();
    EXPECT_TRUE(overlay->IsShowing());
    EXPECT_EQ(overlay->text(), "LOADING...");
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    engine::ui::Graphic* hit = engine::ui::UiSystem::Current()->Raycast({540, 1500});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject().transform().parent(), &overlay->Panel->transform()) << "it catches touches";

    // 0.7 s and then 0.1 s more fall on either side of the 0.75 s wait.
    Seconds(0.7f);
    EXPECT_EQ(agent->interstitialShows, 0) << "0.75 s of real time, although game time stands still";
    Seconds(0.1f);
    EXPECT_EQ(agent->interstitialShows, 1);
    EXPECT_FALSE(overlay->IsShowing());
    EXPECT_EQ(engine::Time::timeScale(), 0.0f) << "the advert holds time";
    EXPECT_FALSE(GameEventLog::sessionFlag);
    EXPECT_EQ(first.n, 0);

    // Asked while the first advert is still open. The refusal is expected inside the call itself,
    // with no frame run.
    Calls second;
    ads->ShowInterstitial(Count(second), "PauseClose", false);
    EXPECT_EQ(second.n, 1);
    EXPECT_FALSE(second.last);
    EXPECT_TRUE(GameEventLog::sessionFlag) << "a refusal re-arms the flag";
    EXPECT_FALSE(overlay->IsShowing());
    EXPECT_EQ(engine::Time::timeScale(), 0.0f) << "and leaves the advert on screen holding time";

    agent->events.onInterstitialAdClosedEvent.Raise();
    Drain();
    EXPECT_EQ(first.n, 1);
    EXPECT_TRUE(first.last);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);

    Calls third;
    ads->ShowInterstitial(Count(third), "PauseClose", false);
    Seconds(0.8f);
    EXPECT_EQ(agent->interstitialShows, 2) << "the third may succeed";
}

TEST_F(FacadeTest, InterstitialThatStopsBeingReadyDuringTheOverlayIsRefused) {
    agent->interstitialReady = true;
    Calls c;
    ads->ShowInterstitial(Count(c), "gameoverRestart", false);
    // Readiness is lost after the request was accepted, so it has to be checked again when the
    // overlay's wait ends.
    agent->interstitialReady = false;
    Seconds(0.8f);
    EXPECT_EQ(c.n, 1);
    EXPECT_FALSE(c.last);
    EXPECT_EQ(agent->interstitialShows, 0);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(FacadeTest, RewardedVideoWithNoneAvailableLeavesTimeRunningAndNeverCallsBack) {
    agent->rewardedAvailable = false;
    Calls c;
    ads->ShowRewardVideo(Count(c), "homeFreeCoin");
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    // Leaves time for a late answer. An unavailable video gives no callback at all, unlike an
    // interstitial, which is refused with false.
    Seconds(3);
    EXPECT_EQ(c.n, 0);
    EXPECT_TRUE(GameEventLog::sessionFlag);
}

TEST_F(FacadeTest, ResumeGameUnderAPopupKeepsTimeFrozen) {
    StateManager::instance()->LoadPopup("Pause", false);
    // Gives the popup time to open, so that ResumeGame finds it there.
    Seconds(0.5f);
    AdsManager::ResumeGame();
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    StateManager::instance()->ExitPopUp();
    Seconds(0.5f);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(FacadeTest, AnAcceptedVideoResetsBothPacingClocks) {
    gm->Play();
    // Long enough for both clocks to allow an advert. The assertions confirm it; otherwise the
    // false results below would prove nothing.
    Seconds(101);
    ASSERT_TRUE(gm->CanShowIntersGame());
    ASSERT_TRUE(StateManager::instance()->CanShowInterGeneral());
    Calls c;
    agent->rewardedAvailable = true;
    ads->ShowRewardVideo(Count(c), "FreeCoinPiggy");
    EXPECT_FALSE(gm->CanShowIntersGame());
    EXPECT_FALSE(StateManager::instance()->CanShowInterGeneral());
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
}

TEST_F(FacadeTest, ARefusedRequestResetsNoClock) {
    Seconds(31);
    Calls c;
    // The agent has no interstitial ready by default, so this is refused at once.
    ads->ShowInterstitial(Count(c), "PauseClose", false);
    EXPECT_EQ(c.n, 1);
    EXPECT_TRUE(StateManager::instance()->CanShowInterGeneral());
}

TEST_F(FacadeTest, ReturnToTheForegroundFollowsTheSessionFlag) {
    int sessions = GameData::GetSessions();
    agent->interstitialReady = true;
    Foreground();
    EXPECT_EQ(GameData::GetSessions(), sessions + 1) << "the player left on their own";
    Seconds(0.8f);
    EXPECT_EQ(agent->interstitialShows, 1) << "a splash interstitial";
    EXPECT_FALSE(GameEventLog::sessionFlag);

    // The flag is down from the splash advert, so this return counts no session and only raises
    // the flag again.
    Foreground();  // back from that advert
    EXPECT_EQ(GameData::GetSessions(), sessions + 1);
    EXPECT_TRUE(GameEventLog::sessionFlag);

    // Leaving during a rewarded video counts nothing either.
    AskReward();
    agent->events.onRewardedVideoAdOpenedEvent.Raise();
    Drain();
    // Raised by hand so that the open video is the one thing left to stop a new session and a
    // second splash advert.
    GameEventLog::sessionFlag = true;
    Foreground();
    EXPECT_EQ(GameData::GetSessions(), sessions + 1);
    EXPECT_EQ(agent->interstitialShows, 1);
}

TEST_F(FacadeTest, AvailabilityComesFromTheSdkThread) {
    EXPECT_FALSE(ads->IsRewardAvailable());
    std::thread sdk([this] { agent->events.onRewardedVideoAvailabilityChangedEvent.Raise(true); });
    // Joined before reading, and no frame is run, so the value must have been set on the SDK's
    // thread.
    sdk.join();
    EXPECT_TRUE(ads->IsRewardAvailable()) << "set at once, not at the next drain";
    EXPECT_TRUE(Services::Get().IsRewardAvailable());
}

}  // namespace
}  // namespace pellix::testing
