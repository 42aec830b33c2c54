/*
 * Raises SDK events on a test agent and checks how the ironSource adapter turns them into answers
 * for the caller, analytics events, load states and the game's time scale. The handlers these
 * tests look at do not run when an event is raised: it waits in the main thread queue until Drain,
 * so the tests raise, drain and then look. An unpaid rewarded video is not answered at its close
 * but after a real-time wait for a late reward, which is why several tests let time pass before
 * they count answers.
 */
#include "game/ads/ironsource_adapter.h"

#include <gtest/gtest.h>

#include <thread>

#include "ads_fixture.h"
#include "engine/time.h"
#include "game/ads/main_thread_dispatcher.h"

namespace pellix::testing {
namespace {

using platform::AdError;
using platform::AdPlacement;

class AdapterTest : public AdsTest {
protected:
    platform::IronSourceEvents& E() { return agent->events; }
};

/// What the SDK sends after it took a rewarded video, and what the caller must hear.
struct RewardCase {
    const char* name;
    /// o: opened, r: rewarded, e: ended, c: closed, f: show failed, digits: tenths of a second of real time
    const char* events;
    int calls;
    bool result;
    int completes;
};

class RewardSequences : public AdapterTest, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(RewardSequences, EachAcceptedVideoAnswersOnce) {
    const RewardCase& c = GetParam();
    auto answers = AskReward("playOn");
    ASSERT_EQ(agent->rewardedShows, 1);
    // Each letter raises one event and drains at once, so the adapter handles it before the next
    // one is raised. A digit only lets frames pass, and its continue skips the drain below: 5
    // gives 30 frames, half a second, and 9999 gives 4 * 54 = 216 frames, 3.6 s.
    for (const char* p = c.events; *p; ++p) {
        switch (*p) {
            case 'o': E().onRewardedVideoAdOpenedEvent.Raise(); break;
            case 'r': E().onRewardedVideoAdRewardedEvent.Raise(AdPlacement{}); break;
            case 'e': E().onRewardedVideoAdEndedEvent.Raise(); break;
            case 'c': E().onRewardedVideoAdClosedEvent.Raise(); break;
            case 'f': E().onRewardedVideoAdShowFailedEvent.Raise(AdError{}); break;
            default: Frames(6 * (*p - '0')); continue;
        }
        Drain();
    }
    Seconds(2);  // past any wait for a late reward
    EXPECT_EQ(answers->calls, c.calls);
    if (c.calls) {
        EXPECT_EQ(answers->last, c.result);
    }
    EXPECT_EQ(services->Count("ADS_REWARD_COMPLETE"), c.completes);
    if (c.completes) {
        auto it = std::find_if(services->events.begin(), services->events.end(),
                               [](const auto& e) { return e.first == "ADS_REWARD_COMPLETE"; });
        EXPECT_EQ(it->second["location"], "playOn");
    }
    EXPECT_FALSE(adapter->RewardedVideoShowing());
    EXPECT_FALSE(adapter->LateRewardPending());
}

// A reward 0.5 s after the close still pays, one 3.6 s after it does not, and repeated events
// change neither the answer nor the single completion event. The last argument builds the test
// names, so each name must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Sdk, RewardSequences,
    ::testing::Values(RewardCase{"RewardThenClose", "orc", 1, true, 1},
                      RewardCase{"EndThenClose", "oec", 1, true, 1},
                      RewardCase{"ClosedEarly", "oc", 1, false, 0},
                      RewardCase{"RewardHalfASecondAfterClose", "oc5r", 1, true, 1},
                      RewardCase{"RewardTooLateAfterClose", "oc9999r", 1, false, 0},
                      RewardCase{"EverythingTwice", "oorrcc", 1, true, 1},
                      RewardCase{"CloseTwiceThenLateReward", "occ3r", 1, true, 1},
                      RewardCase{"ShowFailedThenClosed", "fc", 1, false, 0}),
    [](const auto& p) { return std::string(p.param.name); });

// A video closed unpaid whose wait for a late reward is over may still send
// that reward: it pays no video, not even the next one on screen, whose own
// end and reward still pay it.
TEST_F(AdapterTest, ARewardPastItsVideosWaitPaysNoOtherVideo) {
    struct Case {
        const char* next;  // the next video's events, as in RewardSequences; a stale reward among them
        bool paid;
    };
    // With an unpaid video behind it, the first reward before the new video's own end is taken for
    // the stale one, so orc is unpaid here although it pays in RewardSequences. In orerc the first
    // r is passed over, then e and the second r pay this video. In oc5r the reward comes after the
    // new video's close, inside its own wait, and pays.
    const Case cases[] = {{"roc", false}, {"orc", false}, {"or5c", false}, {"orerc", true}, {"oc5r", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.next);
        auto first = AskReward();
        E().onRewardedVideoAdOpenedEvent.Raise();
        E().onRewardedVideoAdClosedEvent.Raise();
        Drain();
        Seconds(IronSourceAdapter::kLateRewardGrace + 0.2f);
        ASSERT_EQ(first->calls, 1);
        ASSERT_FALSE(first->last);

        auto next = AskReward();
        for (const char* p = c.next; *p; ++p) {
            switch (*p) {
                case 'o': E().onRewardedVideoAdOpenedEvent.Raise(); break;
                case 'r': E().onRewardedVideoAdRewardedEvent.Raise(AdPlacement{}); break;
                case 'e': E().onRewardedVideoAdEndedEvent.Raise(); break;
                case 'c': E().onRewardedVideoAdClosedEvent.Raise(); break;
                default: Frames(6 * (*p - '0')); continue;
            }
            Drain();
        }
        Seconds(2);
        EXPECT_EQ(first->calls, 1) << "answered once";
        EXPECT_EQ(next->calls, 1);
        EXPECT_EQ(next->last, c.paid);
    }
}

TEST_F(AdapterTest, LateRewardWaitIsRealTimeAndTheGameResumesAtTheClose) {
    auto answers = AskReward();
    E().onRewardedVideoAdOpenedEvent.Raise();
    Drain();
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    E().onRewardedVideoAdClosedEvent.Raise();
    Drain();
    EXPECT_EQ(engine::Time::timeScale(), 1.0f) << "resumed at the close, before any answer";
    EXPECT_EQ(answers->calls, 0);
    // A pop-up freezes game time; the grace period still ends.
    StateManager::instance()->HoldTime("test", true);
    // Seconds counts real time here, since the hold stops game time; a wait in game time would
    // leave calls at 0.
    Seconds(IronSourceAdapter::kLateRewardGrace + 0.1f);
    EXPECT_EQ(answers->calls, 1);
    EXPECT_FALSE(answers->last);
}

TEST_F(AdapterTest, InterstitialClosedAfterShowFailedAnswersOnceWithFalse) {
    agent->interstitialReady = true;
    int calls = 0;
    bool last = true;
    ASSERT_TRUE(adapter->ShowAdsInterstitial([&](bool ok) { ++calls, last = ok; }, "PauseRestart"));
    // Set by hand so that the Idle below must come from the events.
    adapter->mInterstitialLoadState = AdsLoadState::Loaded;
    // All three events land in one drain; the failure and the two closes together give one false
    // answer.
    E().onInterstitialAdShowFailedEvent.Raise(AdError{});
    E().onInterstitialAdClosedEvent.Raise();
    E().onInterstitialAdClosedEvent.Raise();
    Drain();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(last);
    EXPECT_EQ(adapter->mInterstitialLoadState, AdsLoadState::Idle);
    EXPECT_EQ(services->Count("ADS_INTERSTITIAL_COMPLETE"), 0);
    EXPECT_FALSE(GameEventLog::sessionFlag) << "the advert was handed to the SDK";
}

TEST_F(AdapterTest, ClosedInterstitialReportsItsReason) {
    agent->interstitialReady = true;
    int calls = 0;
    // Adds only true answers, so a count of 1 means one success.
    ASSERT_TRUE(adapter->ShowAdsInterstitial([&](bool ok) { calls += ok; }, "PauseRestart"));
    E().onInterstitialAdOpenedEvent.Raise();
    E().onInterstitialAdShowSucceededEvent.Raise();
    Drain();
    EXPECT_TRUE(adapter->InterstitialShowing());
    E().onInterstitialAdClosedEvent.Raise();
    Drain();
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(services->Count("ADS_INTERSTITIAL_COMPLETE"), 1);
    EXPECT_EQ(services->Count("ADS_INTERSTITIAL_SHOW"), 1);
    EXPECT_FALSE(adapter->InterstitialShowing());
}

TEST_F(AdapterTest, BannerLoadedWhileNotWantedIsNotDisplayed) {
    ASSERT_EQ(agent->bannerLoads, 1) << "the facade asks for the banner at start-up";
    adapter->RequestBannerAds();
    EXPECT_EQ(agent->bannerLoads, 1) << "nothing new is sent while a load runs";
    // The load ends while the banner is not wanted, so it is kept loaded and ShowBanner displays
    // it without a new load.
    E().onBannerAdLoadedEvent.Raise();
    Drain();
    EXPECT_EQ(adapter->mBannerLoadState, AdsLoadState::Loaded);
    EXPECT_EQ(agent->bannerDisplays, 0);
    ads->ShowBanner();
    EXPECT_EQ(agent->bannerDisplays, 1);
    ads->HideBanner();
    E().onBannerAdLoadFailedEvent.Raise(AdError{});
    Drain();
    adapter->RequestBannerAds();
    EXPECT_EQ(agent->bannerLoads, 2) << "a failed banner is sent again";
}

TEST_F(AdapterTest, BannerTapRearmsTheSessionFlag) {
    GameEventLog::sessionFlag = false;
    E().onBannerAdClickedEvent.Raise();
    Drain();
    EXPECT_TRUE(GameEventLog::sessionFlag);
    EXPECT_EQ(services->Count("ADS_BANNER_CLICK"), 1);
}

TEST_F(AdapterTest, EventsOfOneFrameAreHandledAtTheNextDrainInArrivalOrder) {
    agent->interstitialReady = false;
    // The two events lead to different states, so Loaded at the end shows that the ready event was
    // handled last.
    E().onInterstitialAdLoadFailedEvent.Raise(AdError{});
    E().onInterstitialAdReadyEvent.Raise();
    EXPECT_EQ(adapter->mInterstitialLoadState, AdsLoadState::Idle) << "nothing happens before the drain";
    Drain();
    EXPECT_EQ(adapter->mInterstitialLoadState, AdsLoadState::Loaded);
}

TEST_F(AdapterTest, EventsFromEightThreadsAreHandledOnceEach) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 12500;  // 10^5 in all
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // Availability is written on the SDK's thread while the main thread reads it.
                if (i % 1000 == 0) E().onRewardedVideoAvailabilityChangedEvent.Raise(t % 2 == 0);
                // Even threads raise interstitial clicks and odd ones rewarded clicks: 4 * 12500 =
                // 50000 of each, which is expected / 2.
                if (t % 2 == 0)
                    E().onInterstitialAdClickedEvent.Raise();
                else
                    E().onRewardedVideoAdClickedEvent.Raise(AdPlacement{});
            }
        });
    }
    // The frame limit lets the loop end even when an event is lost, and the counts below then
    // fail.
    int frames = 0;
    const int expected = kThreads * kPerThread;
    while (services->Count("ADS_INTERSTITIAL_CLICK") + services->Count("ADS_REWARD_CLICK") < expected &&
           frames < 100000) {
        (void)ads->IsRewardAvailable();
        Drain();
        ++frames;
    }
    // The threads use the fixture through this, so they must end before the test does. The drain
    // after the join brings in events still queued, and one handled twice would push a count past
    // its half.
    for (std::thread& th : threads) th.join();
    Drain();
    EXPECT_EQ(services->Count("ADS_INTERSTITIAL_CLICK"), expected / 2);
    EXPECT_EQ(services->Count("ADS_REWARD_CLICK"), expected / 2);
}

TEST_F(AdapterTest, EventsQueuedForAnAdapterThatIsGoneDoNothing) {
    E().onInterstitialAdClickedEvent.Raise();
    ASSERT_EQ(MainThreadDispatcher::Pending(), 1u);
    engine::World& w = app_->engine().world();
    // The first click is already queued when the adapter goes, so the drain below must pass over
    // it without touching the destroyed adapter.
    w.Destroy(&adapter->gameObject());
    w.FlushDestroyed();
    E().onInterstitialAdClickedEvent.Raise();
    EXPECT_EQ(MainThreadDispatcher::Pending(), 1u) << "the gone adapter no longer listens";
    Drain();
    EXPECT_EQ(services->Count("ADS_INTERSTITIAL_CLICK"), 0);
}

}  // namespace
}  // namespace pellix::testing
