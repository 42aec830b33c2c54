#pragma once
// A headless game in a fresh data folder, advanced frame by frame.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "game/scenes/game_app.h"
#include "engine/input.h"
#include "engine/log.h"
#include "game/board/block.h"
#include "game/board/block_index_controller.h"
#include "game/board/game_manager.h"
#include "game/screens/state_manager.h"
#include "temp_dir.h"

namespace pellix::testing {

/// A headless game in a fresh data folder of its own, as it starts: under the
/// home pop-up.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::Reset();
        BeforeBoot();
        Boot();
    }
    void TearDown() override {
        app_.reset();
    }
    /// Resets of process-wide services that must happen before the game boots.
    virtual void BeforeBoot() {}
    virtual void AfterBoot() {}
    void Boot(std::uint64_t seed = 7) {
        app_.reset();
        GameOptions o;
        o.headless = true;
        o.seed = seed;
        o.dataDir = dir_.string();
        o.makeServices = makeServices;
        app_ = std::make_unique<GameApp>(o);
        gm = app_->board();
        AfterBoot();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) app_->Frame(GameApp::kHeadlessFrame);
    }
    void Seconds(float s) { Frames(static_cast<int>(s * 60 + 0.5f)); }

    pellix::testing::TempDir dir_{"pellix-test"};
    /// What `Boot` installs before the scene wakes; empty: the defaults.
    std::function<std::unique_ptr<Services>()> makeServices;
    std::unique_ptr<GameApp> app_;
    GameManager* gm = nullptr;
};

/// The board with no pop-up in the way: board tests play right away.
class BoardTest : public GameTest {
protected:
    void AfterBoot() override { StateManager::instance()->CloseAllNow(); }
    /// Aim from the middle of the screen by dx pixels and let go.
    void ShootAt(float dx) {
        engine::Input::PointerDown({540, 1200});
        engine::Input::PointerMove({540 + dx, 1200});
        engine::Input::PointerUp();
    }
    /// Screen offset in pixels that puts the waiting cube at world x.
    static float OffsetFor(float x) { return x / 0.012f; }
};

}  // namespace pellix::testing
