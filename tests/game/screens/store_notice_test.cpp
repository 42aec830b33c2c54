#include "board_fixture.h"

#include <fstream>

#include "engine/engine.h"
#include "engine/preferences.h"
#include "game/screens/store_notice.h"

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
    ASSERT_NE(notice->Message, nullptr);
    EXPECT_NE(notice->Message->text.find("prefs.db.broken-1"), std::string::npos) << notice->Message->text;
    EXPECT_TRUE(std::filesystem::exists(dir_ / "prefs.db.broken-1"));
    Seconds(StoreNotice::kSeconds - 1);
    EXPECT_NE(Notice(), nullptr);
    Seconds(2);
    EXPECT_EQ(Notice(), nullptr);

    // The next launch over the fresh store has nothing to say.
    Boot();
    EXPECT_EQ(Notice(true), nullptr);
}
