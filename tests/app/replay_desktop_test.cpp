// A game played through the window's own event handling (SDL events pushed
// into the queue of SDL's invisible window, frames of uneven length, a window
// half the headless screen's size) is recorded, replayed headless, and ends in
// the very same state, byte for byte.

#include <gtest/gtest.h>
#include <unistd.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/desktop.h"
#include "app/replay_runner.h"
#include "app/script_runner.h"
#include "app/state_dump.h"
#include "engine/renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "engine/window.h"
#include "game/board/game_manager.h"
#include "game/scenes/game_app.h"
#include "game/screens/state_manager.h"
#include "temp_dir.h"

namespace pellix::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kWindowW = 540, kWindowH = 960;

class WindowReplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        std::string error;
        window_ = engine::Window::Open("test", kWindowW, kWindowH, &error);
        ASSERT_TRUE(window_) << error;
        // The window's picture at its own size: the interface maps the
        // window's pixels onto the layout the way the real loop does.
        screen_ = engine::Renderer::CreateHeadless(kWindowW, kWindowH, &error);
        ASSERT_TRUE(screen_) << error;
    }
    void TearDown() override {
        screen_.reset();
        window_.reset();
    }

    /// One frame of the desktop loop: events, then the frame, then drawing
    /// (every few frames only: drawing is slow in software and changes
    /// nothing of the game but the interface's mapping, which stays put).
    void Frame(GameApp& app, float delta) {
        for (const engine::InputEvent& e : window_->PollEvents()) running_ = HandleWindowEvent(app, e) && running_;
        app.Frame(delta);
        if (tick_ % 50 == 1) app.Render(*screen_);
    }
    /// Frames of uneven length, in whole microseconds as the loop feeds them.
    void Play(GameApp& app, int frames) {
        static const float kDeltas[] = {0.016667f, 0.017102f, 0.015873f, 0.016801f, 0.033334f};
        for (int i = 0; i < frames; ++i) Frame(app, kDeltas[(tick_++) % 5]);
    }
    void Mouse(Uint32 type, float x, float y) {
        SDL_Event ev{};
        ev.type = type;
        if (type == SDL_MOUSEMOTION) {
            ev.motion.x = static_cast<int>(x);
            ev.motion.y = static_cast<int>(y);
        } else {
            ev.button.button = SDL_BUTTON_LEFT;
            ev.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            ev.button.x = static_cast<int>(x);
            ev.button.y = static_cast<int>(y);
        }
        SDL_PushEvent(&ev);
    }
    void Window(Uint8 what) {
        SDL_Event ev{};
        ev.type = SDL_WINDOWEVENT;
        ev.window.event = what;
        SDL_PushEvent(&ev);
    }
    void Key(SDL_Keycode key) {
        SDL_Event ev{};
        ev.type = SDL_KEYDOWN;
        ev.key.keysym.sym = key;
        SDL_PushEvent(&ev);
    }
    /// A drag on the board from the middle of the window, and the release.
    void Shoot(GameApp& app, float dx) {
        Mouse(SDL_MOUSEBUTTONDOWN, 270, 600);
        Play(app, 1);
        Mouse(SDL_MOUSEMOTION, 270 + dx / 2, 600);
        Play(app, 2);
        Mouse(SDL_MOUSEMOTION, 270 + dx, 600);
        Mouse(SDL_MOUSEBUTTONUP, 270 + dx, 600);
        Play(app, 1);
    }
    /// A click on the centre of the button bound to `handler` on `screen`, in window pixels.
    void Click(GameApp& app, const std::string& screen, const std::string& handler) {
        StateManager* sm = StateManager::instance();
        GameState* s = sm->FindStateByName(screen);
        if (!s) s = sm->FindPopupByName(screen);
        ASSERT_TRUE(s) << screen;
        std::vector<engine::Transform*> todo{&s->transform()};
        engine::ui::Button* button = nullptr;
        while (!todo.empty() && !button) {
            engine::Transform* t = todo.back();
            todo.pop_back();
            if (auto* b = t->gameObject().GetComponent<engine::ui::Button>(); b && b->handlerName == handler)
                button = b;
            todo.insert(todo.end(), t->children().begin(), t->children().end());
        }
        ASSERT_TRUE(button) << handler;
        auto* rt = button->gameObject().GetComponent<engine::ui::RectTransform>();
        engine::Vec2 c = engine::ui::UiSystem::Current()->ToScreen(*rt).Center();
        Mouse(SDL_MOUSEBUTTONDOWN, c.x, c.y);
        Play(app, 2);
        Mouse(SDL_MOUSEBUTTONUP, c.x, c.y);
        Play(app, 1);
    }

    pellix::testing::TempDir dir_{"pellix-window-replay"};
    std::unique_ptr<engine::Window> window_;
    std::unique_ptr<engine::Renderer> screen_;
    bool running_ = true;
    int tick_ = 0;
};

TEST_F(WindowReplayTest, AGamePlayedInTheWindowReplaysHeadlessToTheSameBytes) {
    const std::string recording = (dir_ / "game.pxr").string();
    std::string live;
    {
        GameOptions o;
        o.headless = false;
        o.seed = 424242;
        o.dataDir = (dir_ / "player").string();
        o.recordPath = recording;
        GameApp app(o);
        ASSERT_TRUE(app.recorder()) << app.recordError();
        Play(app, 40);
        Click(app, "Home", "OnPlayClick");
        Play(app, 40);
        ASSERT_TRUE(StateManager::instance()->ShowingPopups().empty());
        // Shots that land on one another; a gold cube makes sure of a merge.
        for (float dx : {0.0f, 0.0f, 80.0f, -80.0f}) {
            Shoot(app, dx);
            Play(app, 50);
        }
        Key(SDLK_g);
        Play(app, 2);
        Shoot(app, 0);
        Play(app, 90);
        // The pause pop-up, a tap on the board under it, and back to play.
        Click(app, "Game", "OnPauseClicked");
        Play(app, 40);
        ASSERT_EQ(StateManager::instance()->ShowingPopupNames(), std::vector<std::string>{"Pause"});
        Shoot(app, 60);
        Click(app, "Pause", "OnCloseClicked");
        Play(app, 40);
        // To the background and back.
        Window(SDL_WINDOWEVENT_MINIMIZED);
        Play(app, 3);
        Window(SDL_WINDOWEVENT_RESTORED);
        Play(app, 20);
        for (float dx : {-120.0f, 40.0f}) {
            Shoot(app, dx);
            Play(app, 60);
        }
        // Closing the window is going to the background, as the loop does.
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        Play(app, 1);
        EXPECT_FALSE(running_);
        app.Pause(true);
        GameManager* gm = app.board();
        EXPECT_GE(gm->Blocks().size(), 3u);
        EXPECT_GT(gm->Score(), 0) << "no merge happened: the game under test is too dull";
        live = DumpState(app).dump() + "\n";
        ASSERT_TRUE(app.FinishRecording());
    }

    std::ifstream file(recording, std::ios::binary);
    std::string error;
    auto replay = ReplayFormat::Read(file, PELLIX_VERSION, error);
    ASSERT_TRUE(replay) << error;
    std::istringstream script("state\n");
    auto commands = ScriptRunner::Parse(script, error);
    ASSERT_TRUE(commands) << error;
    std::ostringstream out, err;
    GameOptions headless;
    ASSERT_EQ(ReplayRunner::Run(*replay, headless, "", *commands, out, err), 0) << err.str();
    EXPECT_EQ(out.str(), live);
}

}  // namespace
}  // namespace pellix::testing
