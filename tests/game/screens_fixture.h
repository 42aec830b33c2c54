#pragma once
// A headless game as it starts, with the home pop-up open, plus helpers that
// press buttons the way a finger does (through hit testing).

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/script_runner.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "engine/wall_clock.h"
#include "game/board/game_manager.h"
#include "game/screens/screen_services.h"
#include "game/screens/state_manager.h"

namespace pellix::testing {

class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("pellix-screens-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        engine::Log::Reset();
        engine::WallClock::Reset();
        ScreenServices::Reset();
        Boot();
    }
    void TearDown() override {
        app_.reset();
        ScreenServices::Reset();
        engine::WallClock::Reset();
        std::filesystem::remove_all(dir_);
    }
    void Boot(std::uint64_t seed = 7) {
        app_.reset();
        GameOptions o;
        o.headless = true;
        o.seed = seed;
        o.dataDir = dir_.string();
        app_ = std::make_unique<GameApp>(o);
        gm = app_->board();
        sm = StateManager::instance();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) app_->Frame(ScriptRunner::kFrame);
    }
    void Seconds(float s) { Frames(static_cast<int>(s * 60 + 0.5f)); }

    template <class T>
    T* Screen(const std::string& name) {
        GameState* s = sm->FindStateByName(name);
        if (!s) s = sm->FindPopupByName(name);
        return dynamic_cast<T*>(s);
    }
    std::vector<std::string> Popups() const { return sm->ShowingPopupNames(); }

    engine::ui::Button* FindButton(const std::string& screen, const std::string& handler) {
        GameState* s = sm->FindStateByName(screen);
        if (!s) s = sm->FindPopupByName(screen);
        if (!s) return nullptr;
        std::vector<engine::Transform*> todo{&s->transform()};
        for (size_t i = 0; i < todo.size(); ++i) {
            if (auto* b = todo[i]->gameObject().GetComponent<engine::ui::Button>();
                b && b->handlerName == handler)
                return b;
            for (engine::Transform* k : todo[i]->children()) todo.push_back(k);
        }
        return nullptr;
    }
    /// Down and up at the button's centre; false when it was not found.
    bool Press(const std::string& screen, const std::string& handler) {
        engine::ui::Button* b = FindButton(screen, handler);
        if (!b) return false;
        auto* rt = b->gameObject().GetComponent<engine::ui::RectTransform>();
        engine::Vec2 c = engine::ui::UiSystem::Current()->ToScreen(*rt).Center();
        engine::Input::PointerDown(c);
        engine::Input::PointerUp();
        return true;
    }
    /// Closes the home pop-up and starts the round as its play button does.
    void PlayFromHome() {
        Seconds(0.5f);
        ASSERT_TRUE(Press("Home", "OnPlayClick"));
        Seconds(0.5f);
        ASSERT_TRUE(Popups().empty());
    }

    std::filesystem::path dir_;
    std::unique_ptr<GameApp> app_;
    GameManager* gm = nullptr;
    StateManager* sm = nullptr;
};

}  // namespace pellix::testing
