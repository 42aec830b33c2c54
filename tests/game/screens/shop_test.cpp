/*
 * Drives the shop pop-up's free rewarded video and the banner around it, with an ad agent whose
 * events the tests raise by hand. Drain, or some frames of game time, then carries those events to
 * the game before a test looks at gems, the offer, the button or the banner. Opening and closing
 * both wait half a second, so that each step starts with the pop-up settled.
 */
#include "game/screens/state_shop.h"

#include <gtest/gtest.h>

#include "ads/ads_fixture.h"
#include "game/persistence/game_data.h"

namespace pellix::testing {
namespace {

class ShopTest : public AdsTest {
protected:
    StateShop* Shop() { return dynamic_cast<StateShop*>(StateManager::instance()->FindPopupByName("Shop")); }
    void Open() {
        StateManager::instance()->LoadPopup("Shop", true);
        Seconds(0.5f);
    }
    void Close() {
        StateManager::instance()->ExitPopUp();
        Seconds(0.5f);
    }
    /// The free video, watched to the end.
    void WatchVideo() {
        Shop()->OnFreevideoClicked();
        agent->events.onRewardedVideoAdOpenedEvent.Raise();
        // This event alone earns the reward: the early-close test raises the same opened and
        // closed events without it and expects 0 gems.
        agent->events.onRewardedVideoAdRewardedEvent.Raise(platform::AdPlacement{});
        agent->events.onRewardedVideoAdClosedEvent.Raise();
        Drain();
    }
};

TEST_F(ShopTest, OneFreeVideoPerOpening) {
    agent->rewardedAvailable = true;
    Open();
    ASSERT_TRUE(Shop()->OfferShown());
    WatchVideo();
    EXPECT_EQ(GameData::GetGem(), Constant::VIDEO_COIN);
    EXPECT_FALSE(Shop()->OfferShown()) << "gone until the shop opens again";
    Close();
    Open();
    EXPECT_TRUE(Shop()->OfferShown());
    WatchVideo();
    EXPECT_EQ(GameData::GetGem(), 2 * Constant::VIDEO_COIN);
}

TEST_F(ShopTest, AVideoClosedEarlyGivesNothingAndKeepsTheOffer) {
    agent->rewardedAvailable = true;
    Open();
    Shop()->OnFreevideoClicked();
    agent->events.onRewardedVideoAdOpenedEvent.Raise();
    agent->events.onRewardedVideoAdClosedEvent.Raise();
    Drain();
    // The extra wait gives a reward that came late the time to show up in the gem count.
    Seconds(1.5f);
    EXPECT_EQ(GameData::GetGem(), 0);
    EXPECT_TRUE(Shop()->OfferShown());
}

TEST_F(ShopTest, TheVideoButtonTakesTapsOnlyWhileAVideoIsAvailable) {
    Open();
    EXPECT_FALSE(Shop()->VideoReward->interactable);
    agent->events.onRewardedVideoAvailabilityChangedEvent.Raise(true);
    Frames(1);
    EXPECT_TRUE(Shop()->VideoReward->interactable);
}

TEST_F(ShopTest, TheBannerIsHiddenWhileTheShopIsOpen) {
    agent->events.onBannerAdLoadedEvent.Raise();
    Drain();
    Open();
    EXPECT_EQ(agent->bannerHides, 1);
    EXPECT_FALSE(adapter->MBannerVisibility());
    Close();  // no video watched
    // One hide on opening is matched by one display on closing, so the two counters stay paired.
    EXPECT_EQ(agent->bannerDisplays, 1);
    EXPECT_TRUE(adapter->MBannerVisibility());
}

}  // namespace
}  // namespace pellix::testing
