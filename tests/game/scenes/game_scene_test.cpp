// The game scene wakes as a whole: the board's start-up runs once the screens
// are built and wired, and reaches the services installed before boot.

#include "board_fixture.h"

#include "engine/time.h"
#include "fake_services.h"
#include "game/screens/state_manager.h"

namespace pellix::testing {
namespace {

using Names = std::vector<std::string>;

class GameSceneTest : public GameTest {};

TEST_F(GameSceneTest, TheBoardStartUpFindsTheScreensWiredAndReachesTheInstalledServices) {
    FakeServices* fake = nullptr;
    bool wired = false, screensFound = false;
    makeServices = [&] {
        auto s = std::make_unique<FakeServices>();
        fake = s.get();
        // As an advert shown at start-up would: it freezes play through the screens.
        s->adsInit = [&] {
            wired = static_cast<bool>(GameManager::instance()->hooks.loadPopup);
            StateManager* sm = StateManager::instance();
            screensFound = sm->FindPopupByName("Home") != nullptr;
            sm->HoldTime("advert", true);
        };
        return s;
    };
    Boot();
    ASSERT_NE(fake, nullptr);
    EXPECT_EQ(fake->adsInitCalls, 1);
    EXPECT_TRUE(wired) << "the board's calls to the screens were connected before it woke";
    EXPECT_TRUE(screensFound) << "the start-up reached the scene's own state machine";
    StateManager* sm = StateManager::instance();
    EXPECT_EQ(sm->ShowingPopupNames(), Names{"Home"});
    EXPECT_EQ(sm->TimeHolders(), (Names{"advert", "Home"}));
    sm->HoldTime("advert", false);
    sm->CloseAllNow();
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

}  // namespace
}  // namespace pellix::testing
