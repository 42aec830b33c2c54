// The coin counter: the balance is stored before anything animates, a credit
// flies min(15, volume / 10) coins and then counts up, a spending counts
// down, all on real time while play is frozen.

#include "screens_fixture.h"

#include "game/audio_ui/audio_system.h"
#include "game/audio_ui/vibrate_manager.h"
#include "game/persistence/game_data.h"
#include "game/screens/coin_holder.h"
#include "game/board/constant.h"
#include "game/screens/state_home.h"
#include "game/screens/state_shop.h"

namespace pellix::testing {
namespace {

// Stays on the home pop-up, where play is frozen, and uses that screen's counter. Its animations
// therefore have to run without game time.
class CoinHolderTest : public ScreensTest {
protected:
    CoinHolder* Holder() { return Screen<StateHome>("Home")->CoinHolder; }
    std::string Shown() { return Holder()->CoinValue->text; }
};

// The division drops the remainder: 120 gives 12, 15 gives 1 and 5 gives 0, so a tiny credit flies
// nothing. 1000 would give 100 and is held to 15.
TEST_F(CoinHolderTest, ACreditFliesATenthOfItsCoinsUpToFifteen) {
    struct Case {
        int volume, coins;
    };
    for (Case c : {Case{100, 10}, Case{120, 12}, Case{150, 15}, Case{1000, 15}, Case{15, 1},
                   Case{5, 0}}) {
        // LightCount is a running total, so the taps of one credit are the difference from this
        // start value.
        int haptics = VibrateManager::LightCount();
        Holder()->IncreaseGem(c.volume);
        // At this point every coin has been launched and none has landed yet.
        Seconds(0.3f);
        EXPECT_EQ(Holder()->FlyingCount(), c.coins) << c.volume << " coins";
        Seconds(1.5f);
        EXPECT_EQ(Holder()->FlyingCount(), 0);
        EXPECT_EQ(VibrateManager::LightCount() - haptics, c.coins) << "one tap per arriving coin";
    }
}

TEST_F(CoinHolderTest, TheBalanceIsStoredAtOnceAndTheTextCountsUpAfterTheFlight) {
    ASSERT_EQ(engine::Time::timeScale(), 0) << "the home pop-up freezes play";
    Holder()->IncreaseGem(100);
    EXPECT_EQ(GameData::GetGem(), 100);
    Seconds(0.85f);
    EXPECT_EQ(Shown(), "0") << "the count waits for the coins";
    std::vector<int> seen;
    for (int i = 0; i < 30; ++i) {
        // Samples the text frame by frame. Sorted values with at least one strictly between 0 and
        // 100 prove a steady count and rule out a jump to the end.
        Frames(1);
        seen.push_back(std::stoi(Shown()));
    }
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](int v) { return v > 0 && v < 100; }))
        << "intermediate values show";
    EXPECT_EQ(Shown(), "100");
    auto sounds = AudioSystem::TakeRequested();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "coin_get"), sounds.end());
}

TEST_F(CoinHolderTest, SpendingCountsDownOverAThirdOfASecond) {
    GameData::IncreaseGem(300);
    // The 300 went straight into the store, so the text is brought level before the spending
    // starts from it.
    Holder()->UpdateCoinQuanlity();
    // Drops sounds requested so far, so the last check sees those of the spending alone.
    AudioSystem::TakeRequested();
    // The amount is passed as a negative number: 300 - 250 = 50.
    Holder()->DecreaseGem(-250);
    EXPECT_EQ(GameData::GetGem(), 50);
    EXPECT_EQ(Shown(), "300");
    Frames(9);
    int mid = std::stoi(Shown());
    EXPECT_LT(mid, 300);
    EXPECT_GT(mid, 50);
    Frames(10);
    EXPECT_EQ(Shown(), "50");
    EXPECT_EQ(AudioSystem::TakeRequested(), std::vector<std::string>{"coin_use"});
}

TEST_F(CoinHolderTest, OverlappingChangesEachEndOnTheStoredBalance) {
    Holder()->IncreaseGem(40);
    // The spending arrives while the credit is still in flight. Both animations must settle on 40
    // - 10 = 30, whichever finishes last.
    Frames(3);
    Holder()->DecreaseGem(-10);
    Seconds(2);
    EXPECT_EQ(Shown(), "30");
    EXPECT_EQ(GameData::GetGem(), 30);
}

// A screen that lost its counter still pays: the reward goes into the store.
TEST_F(CoinHolderTest, AVideoRewardIsKeptOnAScreenWithoutItsCounter) {
    services->isRewardAvailable = [] { return true; };
    services->showRewardVideo = [](Services::AdResult done, const std::string&) { done(true); };
    struct Case {
        const char* screen;
        const char* handler;
    };
    int expected = 0;
    for (Case c : {Case{"Home", "OnFreeCoinClicked"}, Case{"Shop", "OnFreevideoClicked"}}) {
        if (std::string(c.screen) != "Home") sm->LoadPopup(c.screen, true);
        Seconds(0.5f);
        // Each lookup finds a screen of its own type, so one counter is removed in each pass.
        if (auto* home = Screen<StateHome>(c.screen)) home->CoinHolder = nullptr;
        if (auto* shop = Screen<StateShop>(c.screen)) shop->CoinHolder = nullptr;
        ASSERT_TRUE(Press(c.screen, c.handler));
        // The store is not reset between the passes, so the shop's reward adds to the one from
        // home.
        expected += Constant::VIDEO_COIN;
        EXPECT_EQ(GameData::GetGem(), expected) << c.screen;
    }
}

}  // namespace
}  // namespace pellix::testing
