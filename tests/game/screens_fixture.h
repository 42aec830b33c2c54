#pragma once
// A headless game as it starts, with the home pop-up open, plus helpers that
// press buttons the way a finger does (through hit testing).

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "engine/wall_clock.h"
#include "game/board/game_manager.h"
#include "game/core/services.h"
#include "fake_services.h"
#include "game/screens/coin_holder.h"
#include "game/screens/finger.h"
#include "game/screens/state_manager.h"

namespace pellix::testing {

class ScreensTest : public GameTest {
protected:
    void BeforeBoot() override {
        engine::WallClock::Reset();
    }
    void AfterBoot() override {
        sm = StateManager::instance();
        services = &FakeServices::Install();
    }
    void TearDown() override {
        GameTest::TearDown();
        Services::Reset();
        engine::WallClock::Reset();
    }

    template <class T>
    T* Screen(const std::string& name) {
        GameState* s = sm->FindStateByName(name);
        if (!s) s = sm->FindPopupByName(name);
        return dynamic_cast<T*>(s);
    }
    std::vector<std::string> Popups() const { return sm->ShowingPopupNames(); }

    engine::ui::Button* FindButton(const std::string& screen, const std::string& handler) {
        return FindForFinger(screen, handler).button;
    }
    /// Down and up at the button's centre, only when a finger would reach it
    /// there; false (with why, as a test failure message) when it would not.
    ::testing::AssertionResult Press(const std::string& screen, const std::string& handler) {
        ButtonReach r = FindForFinger(screen, handler);
        if (!r.check.reachable()) return ::testing::AssertionFailure() << r.why;
        engine::Input::PointerDown(r.check.centre);
        engine::Input::PointerUp();
        return ::testing::AssertionSuccess();
    }
    /// A finger on the spot where the button shows, whatever lies over it
    /// now: for showing that a cover (the shield, a pop-up) takes the touch.
    /// False when no finger could touch that spot at all.
    ::testing::AssertionResult TapOver(const std::string& screen, const std::string& handler) {
        ButtonReach r = FindForFinger(screen, handler);
        if (!r.button || (!r.check.reachable() && r.check.reach != engine::ui::Reach::Covered))
            return ::testing::AssertionFailure() << r.why;
        engine::Input::PointerDown(r.check.centre);
        engine::Input::PointerUp();
        return ::testing::AssertionSuccess();
    }
    /// The coin counters a player sees: shown, on a screen that shows.
    std::vector<CoinHolder*> VisibleCoinCounters() const {
        std::vector<CoinHolder*> out;
        for (CoinHolder* h : sm->CoinHolders) {
            const GameState* screen = nullptr;
            float alpha = 1;
            for (const engine::Transform* t = &h->transform(); t && !screen; t = t->parent()) {
                if (auto* g = t->gameObject().GetComponent<engine::ui::CanvasGroup>()) alpha *= g->alpha;
                screen = t->gameObject().GetComponent<GameState>();
            }
            if (alpha > 0 && h->gameObject().activeInHierarchy() && screen && screen->Canvas() &&
                screen->Canvas()->enabled())
                out.push_back(h);
        }
        return out;
    }
    static engine::Rect OnScreen(const CoinHolder& h) {
        return engine::ui::UiSystem::Current()->ToScreen(*h.gameObject().GetComponent<engine::ui::RectTransform>());
    }
    /// Closes the home pop-up and starts the round as its play button does.
    void PlayFromHome() {
        Seconds(0.5f);
        ASSERT_TRUE(Press("Home", "OnPlayClick"));
        Seconds(0.5f);
        ASSERT_TRUE(Popups().empty());
    }

    StateManager* sm = nullptr;
    FakeServices* services = nullptr;
};

}  // namespace pellix::testing
