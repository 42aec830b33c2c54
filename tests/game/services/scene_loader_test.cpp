// The loading screen: at least 2 s of real time and until the fetch ended,
// whatever the time scale, then the game scene with its home pop-up.

#include <gtest/gtest.h>

#include "engine/scene_manager.h"
#include "engine/time.h"
#include "game/board/game_manager.h"
#include "game/screens/state_manager.h"
#include "game/services/firebase_remote_config_mgr.h"
#include "game/services/scene_loader.h"
#include "loopback_server.h"
#include "services_fixture.h"

namespace pellix::testing {
namespace {

class LoaderTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        options.startAtLoading = true;
    }
    /// Frames until the game scene is up, pausing on the wall clock while
    /// only the fetch holds the loader; the frame it came up on.
    long long RunUntilGame(int maxFrames = 2000) {
        for (int i = 0; i < maxFrames && !app_->InGameScene(); ++i) {
            Frames(1);
            if (!FirebaseRemoteConfigMgr::isFinish) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return engine::Time::frameCount();
    }
};

TEST_F(LoaderTest, AFetchThatEndsAtOnceStillWaitsTwoSecondsOfRealTimeThenTheHomeShows) {
    Boot();
    Settle();
    ASSERT_TRUE(FirebaseRemoteConfigMgr::isFinish);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Loading");
    Frames(120);  // 2.0 s: not yet "above 2 seconds"
    EXPECT_FALSE(app_->InGameScene());
    Frames(1);
    ASSERT_TRUE(app_->InGameScene());
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Game");
    Frames(2);
    EXPECT_EQ(StateManager::instance()->ShowingPopupNames(), std::vector<std::string>{"Home"});
    EXPECT_EQ(app_->board(), GameManager::instance());
}

TEST_F(LoaderTest, AFrozenTimeScaleDoesNotHoldTheLoaderBack) {
    Boot();
    Settle();
    // Only this test freezes game time by hand: the loading scene has no pop-up that could.
    engine::Time::SetTimeScale(0);
    Frames(121);
    EXPECT_TRUE(app_->InGameScene());
}

TEST_F(LoaderTest, AHangingFetchHoldsTheLoaderUntilItTimesOutThenTheDefaultsPlay) {
    LoopbackServer server(R"({"TimeBetween2IntersGeneral": 45})", /*hang=*/true);
    options.platform.remoteConfigSource = server.Url();
    options.platform.fetchTimeout = std::chrono::milliseconds(400);
    Boot();
    Frames(150);
    EXPECT_FALSE(app_->InGameScene()) << "2.5 s of frames, and the fetch still runs";
    SceneLoader* loader = app_->engine().world().FindObjectOfType<SceneLoader>();
    ASSERT_TRUE(loader);
    EXPECT_LT(loader->Progress(), 1.0f);
    RunUntilGame();
    ASSERT_TRUE(app_->InGameScene());
    EXPECT_TRUE(engine::Log::Contains("Load Config Failed."));
    EXPECT_EQ(Services::Get().TimeBetween2IntersGeneral(), 30.0);
}

TEST_F(LoaderTest, AFetchThatFailsAtOnceOpensTheGameAfterTwoSecondsWithTheDefaults) {
    options.platform.remoteConfigSource = (dir_ / "missing.json").string();
    Boot();
    long long frame = RunUntilGame();
    EXPECT_EQ(frame, 121);
    EXPECT_TRUE(engine::Log::Contains("Load Config Failed."));
    EXPECT_EQ(Services::Get().TimeBetween2IntersGameplay(), 100.0);
}

}  // namespace
}  // namespace pellix::testing
