/*
 * Checks at which game times the base adapter's loading routines ask for banners, interstitials
 * and rewarded videos. A counting subclass stamps each request, the fixture turns the stamps into
 * offsets from its own start, and the tests compare those offsets with the expected cadence. The
 * three switches of StartAdsThread stand for banner, interstitial and rewarded, in that order.
 */
#include "game/ads/base_ads_adapter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "board_fixture.h"
#include "engine/time.h"

namespace pellix::testing {
namespace {

/// The base's neutral answers, or the load state a test sets, with the game
/// time of every request.
class CountingAdapter : public BaseAdsAdapter {
public:
    std::vector<double> banner, interstitial, rewarded;
    AdsLoadState interstitialState = AdsLoadState::Idle;
    AdsLoadState rewardedState = AdsLoadState::Idle;

    void RequestBannerAds() override { banner.push_back(Now()); }
    void RequestInterstitialAds() override { interstitial.push_back(Now()); }
    void RequestRewardAds() override { rewarded.push_back(Now()); }
    AdsLoadState InterstitialLoadState() override { return interstitialState; }
    AdsLoadState RewardedVideoLoadState() override { return rewardedState; }

    static double Now() { return std::round(engine::Time::time() * 10) / 10; }
};

/// Request times match within a few frames: frame steps of float time drift a little.
void ExpectTimes(const std::vector<double>& actual, const std::vector<double>& expected) {
    // A fatal assertion leaves this helper only, which is enough to keep the loop from reading
    // past the shorter vector.
    ASSERT_EQ(actual.size(), expected.size()) << ::testing::PrintToString(actual);
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 0.15) << "request " << i << " of " << ::testing::PrintToString(actual);
}

class LoadingRoutineTest : public BoardTest {
protected:
    void AfterBoot() override {
        BoardTest::AfterBoot();
        adapter = app_->engine().world().CreateObject("TestAdapter")->AddComponent<CountingAdapter>();
        adapter->Init(&config);
        // Taken after the boot, so the time the boot used is not part of the offsets.
        t0 = engine::Time::time();
    }
    /// Game time since the adapter was made, rounded to 0.1 s.
    std::vector<double> Since(const std::vector<double>& times) const {
        std::vector<double> out;
        for (double t : times) out.push_back(std::round((t - t0) * 10) / 10);
        return out;
    }
    BaseAdapterConfig config;
    CountingAdapter* adapter = nullptr;
    double t0 = 0;
};

TEST_F(LoadingRoutineTest, DefaultCadenceOfEachKind) {
    adapter->StartAdsThread({true, true, true});
    Seconds(26.5f);
    // The first banner comes after 10 s and the next ones 8 s apart; the run stops before the one
    // due at 34.
    ExpectTimes(Since(adapter->banner), {10, 18, 26});
    // Nothing available and nothing loading: a request every short wait.
    ExpectTimes(Since(adapter->interstitial), {12, 14, 16, 18, 20, 22, 24, 26});
    // The rewarded branch never counts as having waited, but with nothing to
    // wait for it still ends each pass with one short wait.
    ASSERT_GE(adapter->rewarded.size(), 2u);
    EXPECT_NEAR(Since(adapter->rewarded)[0], 0, 0.05);
    EXPECT_NEAR(Since(adapter->rewarded)[1], 2, 0.05);
}

TEST_F(LoadingRoutineTest, FrozenTimeDelaysTheFirstRequestByExactlyThatLong) {
    adapter->StartAdsThread({false, true, false});
    Seconds(4);
    StateManager::instance()->HoldTime("popup", true);
    Seconds(3);
    StateManager::instance()->HoldTime("popup", false);
    // 4 s before the hold and 9 s after it make 13 s of game time, enough for the request due at
    // 12; a wait in real time would have sent it at game time 9.
    Seconds(9);
    ASSERT_FALSE(adapter->interstitial.empty());
    EXPECT_NEAR(Since(adapter->interstitial)[0], 12, 0.05) << "12 s of game time, 15 s of real time";
}

TEST_F(LoadingRoutineTest, SwitchesStartAndStopRoutinesOnlyWhenTheyChange) {
    adapter->StartAdsThread({false, true, false});
    int routines = engine::Routines().Count();
    adapter->StartAdsThread({false, true, false});
    EXPECT_EQ(engine::Routines().Count(), routines) << "the same switches start nothing";
    Seconds(5);
    adapter->StartAdsThread({false, false, false});
    EXPECT_FALSE(adapter->AdsThreadRunning(AdsType::Interstitial)) << "stopped at once";
    Seconds(10);
    EXPECT_TRUE(adapter->interstitial.empty());
    adapter->StartAdsThread({false, true, false});
    // The restart comes at 5 + 10 = 15 s, so the request is due at 27: 11.5 s more reach 26.5 and
    // find nothing, 0.6 s more reach 27.1. A routine that kept its first 5 s would have asked at
    // 22.
    Seconds(11.5f);
    EXPECT_TRUE(adapter->interstitial.empty()) << "a fresh routine waits its first delay again";
    Seconds(0.6f);
    ExpectTimes(Since(adapter->interstitial), {27});
}

TEST_F(LoadingRoutineTest, AFailedLoadIsAskedForAgainAfterItsWait) {
    adapter->interstitialState = AdsLoadState::Error;
    adapter->rewardedState = AdsLoadState::Error;
    adapter->StartAdsThread({false, true, true});
    Seconds(25);
    // After an error the interstitial waits 6 s and the rewarded video 8 s before it asks again.
    ExpectTimes(Since(adapter->interstitial), {12, 18, 24});
    ExpectTimes(Since(adapter->rewarded), {0, 8, 16, 24});
}

TEST_F(LoadingRoutineTest, NoConfigurationLoadsNothing) {
    auto* bare = app_->engine().world().CreateObject("Bare")->AddComponent<CountingAdapter>();
    bare->StartAdsThread({true, true, true});
    // 20 s lies past the first delays of 10 and 12 s, so an empty list is not just a routine still
    // waiting.
    Seconds(20);
    EXPECT_TRUE(bare->banner.empty());
    EXPECT_TRUE(bare->interstitial.empty());
    EXPECT_TRUE(bare->rewarded.empty());
}

}  // namespace
}  // namespace pellix::testing
