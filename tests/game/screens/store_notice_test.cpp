#include "board_fixture.h"

#include <fstream>
#include <optional>

#include "engine/engine.h"
#include "engine/preferences.h"
#include "faulty_disk.h"
#include "game/persistence/game_data.h"
#include "game/screens/coin_holder.h"
#include "game/screens/state_home.h"
#include "game/screens/store_notice.h"
#include "screens_fixture.h"

using namespace pellix;

namespace {

// A store file that is no database when the game starts.
class DamagedStoreTest : public pellix::testing::GameTest {
protected:
    void BeforeBoot() override {
        std::ofstream(dir_ / "prefs.db", std::ios::binary) << std::string(5000, 'x');
    }
    StoreNotice* Notice(bool includeInactive = false) {
        return app_->engine().world().FindObjectOfType<StoreNotice>(includeInactive);
    }
};

}  // namespace

// The player is told on screen, not only in the log, and the banner neither
// blocks play nor stays for ever.
TEST_F(DamagedStoreTest, MovedAsideStoreIsSaidOnScreenForAWhile) {
    StoreNotice* notice = Notice();
    ASSERT_NE(notice, nullptr);
    EXPECT_NE(notice->Showing().find("prefs.db.broken-1"), std::string::npos) << notice->Showing();
    EXPECT_TRUE(std::filesystem::exists(dir_ / "prefs.db.broken-1"));
    Seconds(StoreNotice::kSeconds - 1);
    EXPECT_NE(notice->Showing(), "");
    Seconds(2);
    EXPECT_EQ(notice->Showing(), "");

    // The next launch over the fresh store has nothing to say.
    Boot();
    ASSERT_NE(Notice(), nullptr);
    EXPECT_EQ(Notice()->Showing(), "");
    Seconds(1);
    EXPECT_EQ(Notice()->Showing(), "");
}

namespace {

// A store whose disk refuses every write from some moment after it opened.
class FailingDiskTest : public pellix::testing::ScreensTest {
protected:
    void BeforeBoot() override {
        ScreensTest::BeforeBoot();
        disk_.emplace();
    }
    void TearDown() override {
        ScreensTest::TearDown();
        disk_.reset();
    }
    StoreNotice* Notice() { return app_->engine().world().FindObjectOfType<StoreNotice>(); }
    std::string CoinsShown() {
        auto* home = Screen<StateHome>("Home");
        return home && home->CoinHolder && home->CoinHolder->CoinValue ? home->CoinHolder->CoinValue->text : "?";
    }
    std::optional<pellix::testing::FaultyDisk> disk_;
};

}  // namespace

// A finished video while the disk is full: the coins are the player's at once
// and on screen, the banner says progress waits, and once the disk has room
// again the coins reach the file without the player doing anything.
TEST_F(FailingDiskTest, CoinsEarnedWhileTheDiskRefusesWritesAreKeptAndSavedWhenItHasRoom) {
    services->showRewardVideo = [](Services::AdResult done, const std::string&) { done(true); };
    Seconds(0.5f);
    ASSERT_EQ(Notice()->Showing(), "");
    pellix::testing::g_faults.budget = 0;

    ASSERT_TRUE(Press("Home", "OnFreeCoinClicked"));
    Seconds(2);
    EXPECT_EQ(GameData::GetGem(), 100);
    EXPECT_EQ(CoinsShown(), "100");
    EXPECT_NE(Notice()->Showing().find("cannot be saved right now"), std::string::npos) << Notice()->Showing();
    EXPECT_TRUE(engine::Preferences::Store().HasPending());

    ASSERT_TRUE(Press("Home", "OnFreeCoinClicked"));
    Seconds(2);
    EXPECT_EQ(CoinsShown(), "200");

    pellix::testing::g_faults.budget = -1;  // room again
    Seconds(GameApp::kStoreRetrySeconds + 0.5f);
    EXPECT_FALSE(engine::Preferences::Store().HasPending());
    EXPECT_EQ(Notice()->Showing(), "Progress is saved again.");

    Boot();
    EXPECT_EQ(GameData::GetGem(), 200) << "on the file for the next launch";
}
