// The window's events reach the board as the script runner's commands do: the
// same gesture, held past the drop timer, gives the same board through SDL
// events (SDL's dummy video driver, events pushed into its queue) and through
// a script. A new shot always needs a new press.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>

#include "app/desktop.h"
#include "app/script_runner.h"
#include "engine/window.h"
#include "game/board/block.h"
#include "game/board/game_manager.h"
#include "game/scenes/game_app.h"
#include "game/screens/state_manager.h"
#include "temp_dir.h"

namespace pellix::testing {
namespace {

/// One step of a gesture: a pointer event, or frames of 1/60 s.
struct Step {
    enum Kind { Down, Move, Up, Frames } kind;
    float x = 0, y = 0;
    int frames = 0;
};

/// Where the board stands after each checkpoint of the gesture.
struct Outcome {
    std::vector<float> shotXs;  // every shot cube's x when it left, in order
    float waitingX = 0;
    bool waiting = false;
    bool operator==(const Outcome&) const = default;
};

class Feeder {
public:
    virtual ~Feeder() = default;
    virtual void Run(GameApp& app, const std::vector<Step>& steps) = 0;
};

/// Through the window: SDL events, translated by the window and handled by
/// the desktop's own event handling, one poll per frame as its loop does.
class WindowFeeder : public Feeder {
public:
    explicit WindowFeeder(engine::Window& w) : window_(w) {}
    void Run(GameApp& app, const std::vector<Step>& steps) override {
        for (const Step& s : steps) {
            SDL_Event ev{};
            switch (s.kind) {
                case Step::Down:
                case Step::Up:
                    ev.type = s.kind == Step::Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
                    ev.button.button = SDL_BUTTON_LEFT;
                    ev.button.state = s.kind == Step::Down ? SDL_PRESSED : SDL_RELEASED;
                    ev.button.x = static_cast<int>(s.x);
                    ev.button.y = static_cast<int>(s.y);
                    SDL_PushEvent(&ev);
                    break;
                case Step::Move:
                    ev.type = SDL_MOUSEMOTION;
                    ev.motion.x = static_cast<int>(s.x);
                    ev.motion.y = static_cast<int>(s.y);
                    SDL_PushEvent(&ev);
                    break;
                case Step::Frames:
                    for (int i = 0; i < s.frames; ++i) {
                        for (const engine::InputEvent& e : window_.PollEvents())
                            ASSERT_TRUE(HandleWindowEvent(app, e));
                        app.Frame(GameApp::kHeadlessFrame);
                    }
                    break;
            }
        }
    }

private:
    engine::Window& window_;
};

/// Through the script runner's down, move, up and frames.
class ScriptFeeder : public Feeder {
public:
    void Run(GameApp& app, const std::vector<Step>& steps) override {
        std::ostringstream script;
        for (const Step& s : steps) {
            switch (s.kind) {
                case Step::Down: script << "down " << s.x << " " << s.y << "\n"; break;
                case Step::Move: script << "move " << s.x << " " << s.y << "\n"; break;
                case Step::Up: script << "move " << s.x << " " << s.y << "\nup\n"; break;
                case Step::Frames: script << "frames " << s.frames << "\n"; break;
            }
        }
        std::istringstream in(script.str());
        std::string error;
        auto commands = ScriptRunner::Parse(in, error);
        ASSERT_TRUE(commands) << error;
        std::ostringstream out, err;
        ASSERT_EQ(ScriptRunner::Run(app, *commands, out, err), 0) << err.str();
    }
};

class DesktopInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL's invisible driver is taken only when asked for by name.
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        std::string error;
        window_ = engine::Window::Open("test", GameApp::kHeadlessWidth, GameApp::kHeadlessHeight,
                                       &error);
        ASSERT_TRUE(window_) << error;
    }
    void TearDown() override {
        window_.reset();
    }
    /// A fresh game with its round started and no pop-up in the way.
    std::unique_ptr<GameApp> NewGame(const std::string& name) {
        GameOptions o;
        o.headless = true;
        o.seed = 3;
        o.dataDir = (dir_ / name).string();
        auto app = std::make_unique<GameApp>(o);
        StateManager::instance()->CloseAllNow();
        app->board()->Play();
        return app;
    }
    pellix::testing::TempDir dir_{"pellix-app-test"};
    std::unique_ptr<engine::Window> window_;
};

TEST_F(DesktopInputTest, HoldingPastTheDropTimerShootsOnlyWhatTheTimerDropsInTheWindowAsInScripts) {
    using S = Step;
    const float y = 1200;
    const std::vector<Step> gesture = {
        // A first tap starts the drop timer.
        {S::Down, 540, y}, {S::Up, 540, y}, {S::Frames, 0, 0, 30},
        // Aim right and hold on past the timer: it drops the cube where aimed.
        {S::Down, 540, y}, {S::Move, 620, y}, {S::Move, 700, y}, {S::Frames, 0, 0, 230},
        // Still held: dragging on does not aim the next cube, and letting go
        // does not fire it.
        {S::Move, 760, y}, {S::Frames, 0, 0, 10}, {S::Move, 820, y}, {S::Frames, 0, 0, 10},
        {S::Up, 820, y}, {S::Frames, 0, 0, 10},
    };
    const std::vector<Step> newPress = {
        {S::Down, 540, y}, {S::Move, 440, y}, {S::Up, 440, y}, {S::Frames, 0, 0, 2},
    };
    auto outcome = [](GameManager* gm, size_t from) {
        Outcome o;
        for (size_t i = from; i < gm->Blocks().size(); ++i)
            o.shotXs.push_back(gm->Blocks()[i]->transform().position().x);
        o.waiting = gm->CurrentInitBlock() != nullptr;
        if (o.waiting) o.waitingX = gm->CurrentInitBlock()->transform().position().x;
        return o;
    };

    WindowFeeder window(*window_);
    ScriptFeeder script;
    std::vector<std::pair<const char*, Feeder*>> feeders = {{"window", &window}, {"script", &script}};
    std::vector<Outcome> held, pressed;
    for (auto [name, feeder] : feeders) {
        SCOPED_TRACE(name);
        std::unique_ptr<GameApp> app = NewGame(name);
        GameManager* gm = app->board();
        feeder->Run(*app, gesture);
        Outcome o = outcome(gm, 0);
        ASSERT_EQ(o.shotXs.size(), 2u) << "the tap and the timer's drop, nothing more";
        EXPECT_NEAR(o.shotXs[0], gm->InitPos.x, 0.05f);
        EXPECT_NEAR(o.shotXs[1], gm->InitPos.x + 160 * 0.012f, 0.05f) << "dropped where aimed";
        ASSERT_TRUE(o.waiting);
        EXPECT_FLOAT_EQ(o.waitingX, gm->InitPos.x) << "the held finger does not aim the next one";
        held.push_back(o);
        feeder->Run(*app, newPress);
        Outcome n = outcome(gm, 2);
        ASSERT_EQ(n.shotXs.size(), 1u) << "a new press shoots";
        EXPECT_NEAR(n.shotXs[0], gm->InitPos.x - 100 * 0.012f, 0.05f);
        pressed.push_back(n);
    }
    EXPECT_EQ(held[0], held[1]);
    EXPECT_EQ(pressed[0], pressed[1]);
}

}  // namespace
}  // namespace pellix::testing
