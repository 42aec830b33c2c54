#pragma once
// A headless game in a fresh data folder with the game's own services over
// the platform stand-ins, booted with options a test sets first.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "engine/log.h"
#include "game/scenes/game_app.h"
#include "platform/event_log.h"
#include "platform/tasks.h"
#include "temp_dir.h"

namespace pellix::testing {

class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::Reset();
        options.headless = true;
        options.seed = 7;
        options.dataDir = dir_.string();
        options.gameServices = true;
    }
    void TearDown() override {
        app_.reset();
    }
    void Boot() {
        app_.reset();
        app_ = std::make_unique<GameApp>(options);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) app_->Frame(GameApp::kHeadlessFrame);
    }
    /// Lets the workers' start-up work end (wall clock).
    static void Settle() { ASSERT_TRUE(platform::Tasks::WaitIdle(std::chrono::seconds(10))); }
    /// Every event line of the data folder, oldest first.
    static std::vector<nlohmann::json> Events() { return platform::EventLog::Last(100000); }
    /// The events of one sink, as "name" + parameters.
    static std::vector<nlohmann::json> EventsOf(const std::string& sink) {
        std::vector<nlohmann::json> out;
        for (auto& e : Events())
            if (e["sink"] == sink) out.push_back({{"name", e["name"]}, {"params", e["params"]}});
        return out;
    }

    GameOptions options;
    pellix::testing::TempDir dir_{"pellix-services"};
    std::unique_ptr<GameApp> app_;
};

}  // namespace pellix::testing
