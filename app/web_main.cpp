// The game in a browser page: the page's canvas is the window, the browser
// drives the frames, and the page talks to the game through a few exported
// functions (see web/shell.js).

#include <emscripten/emscripten.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/desktop.h"
#include "app/launch.h"
#include "app/state_dump.h"
#include "engine/application.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "engine/window.h"
#include "game/scenes/game_app.h"
#include "game/scenes/game_scene.h"
#include "game/screens/state_manager.h"
#include "platform/tasks.h"

namespace {

struct WebGame {
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<pellix::GameApp> app;
    std::unique_ptr<engine::Renderer> renderer;
    std::chrono::steady_clock::time_point last;
    bool hidden = false;
    std::string stateText;
    /// The last frames' costs in milliseconds: the update, then the drawing.
    static constexpr std::size_t kCosts = 600;
    std::vector<std::pair<double, double>> costs;
    std::size_t nextCost = 0;
};

WebGame* g_game = nullptr;

// The page's settings, read from its address (see shell.js): "" when absent.
std::string PageSetting(const char* name) {
    char* text = reinterpret_cast<char*>(static_cast<std::intptr_t>(EM_ASM_INT(
        {
            var v = Module.pellixSetting(UTF8ToString($0));
            if (v === null || v === undefined) return 0;
            var n = lengthBytesUTF8(v) + 1;
            var p = _malloc(n);
            stringToUTF8(v, p, n);
            return p;
        },
        name)));
    if (!text) return {};
    std::string s = text;
    std::free(text);
    return s;
}

void Frame(void*) {
    WebGame& g = *g_game;
    for (const engine::InputEvent& e : g.window->PollEvents()) pellix::HandleWindowEvent(*g.app, e);
    // What a worker would have done meanwhile.
    platform::Tasks::LaunchHeld();
    auto now = std::chrono::steady_clock::now();
    // Whole microseconds, as the desktop loop gives them. Coming back from
    // the background restarts the clock (pellix_background); a page that
    // stalls (a busy phone) takes at most a quarter second in one step, so
    // a slow device plays slower rather than jumping.
    double seconds = std::chrono::duration<double>(now - g.last).count();
    g.last = now;
    if (seconds > 0.25) seconds = 0.25;
    float dt = static_cast<float>(std::round(seconds * 1e6) / 1e6);
    auto t0 = std::chrono::steady_clock::now();
    g.app->Frame(dt);
    auto t1 = std::chrono::steady_clock::now();
    g.app->Render(*g.renderer);
    auto t2 = std::chrono::steady_clock::now();
    std::pair<double, double> cost{std::chrono::duration<double, std::milli>(t1 - t0).count(),
                                   std::chrono::duration<double, std::milli>(t2 - t1).count()};
    if (g.costs.size() < WebGame::kCosts)
        g.costs.push_back(cost);
    else
        g.costs[g.nextCost] = cost;
    g.nextCost = (g.nextCost + 1) % WebGame::kCosts;
}

}  // namespace

extern "C" {

/// Brings in what SDL2's JavaScript needs (web/library.js).
void pellix_link_sdl_helpers();

/// The page went to another tab or app (1) or came back (0): the game's
/// background, which stores an unfinished board.
EMSCRIPTEN_KEEPALIVE void pellix_background(int hidden) {
    if (!g_game || g_game->hidden == (hidden != 0)) return;
    g_game->hidden = hidden != 0;
    g_game->app->Pause(g_game->hidden);
    // Back from the background the first frame must not count the time away.
    g_game->last = std::chrono::steady_clock::now();
}

/// Where the button of `screen` bound to `handler` is, for a finger: its
/// centre in the canvas's pixels, whether it is on and whether a touch there
/// would reach it. "null" when there is no such button. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* pellix_button(const char* screen, const char* handler) {
    static std::string text;
    text = "null";
    pellix::StateManager* sm = pellix::StateManager::instance();
    engine::ui::UiSystem* ui = engine::ui::UiSystem::Current();
    if (!g_game || !sm || !ui) return text.c_str();
    pellix::GameState* s = sm->FindStateByName(screen);
    if (!s) s = sm->FindPopupByName(screen);
    if (!s) return text.c_str();
    std::vector<engine::Transform*> todo{&s->transform()};
    for (std::size_t i = 0; i < todo.size(); ++i) {
        auto* b = todo[i]->gameObject().GetComponent<engine::ui::Button>();
        auto* rt = todo[i]->gameObject().GetComponent<engine::ui::RectTransform>();
        if (b && rt && b->handlerName == handler) {
            engine::Vec2 c = ui->ToScreen(*rt).Center();
            bool reachable = b->isActiveAndEnabled() &&
                             engine::ui::UiSystem::HandlerObject(ui->Raycast(c)) == &b->gameObject();
            text = nlohmann::json{{"x", c.x}, {"y", c.y}, {"reachable", reachable}}.dump();
            return text.c_str();
        }
        todo.insert(todo.end(), todo[i]->children().begin(), todo[i]->children().end());
    }
    return text.c_str();
}

/// Where the board's point (x, y, z) is on the canvas, in its pixels: the
/// runner's `sx`, `sy` are for a 1080×1920 screen. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* pellix_world_to_canvas(float x, float y, float z) {
    static std::string text;
    if (!g_game) return "null";
    engine::Vec2 p = engine::Renderer::WorldToScreen(pellix::GameScene::MainCamera(), g_game->window->Width(),
                                                     g_game->window->Height(), {x, y, z});
    text = nlohmann::json::array({p.x, p.y}).dump();
    return text.c_str();
}

/// What the last frames (up to 600) cost: the median and 95th percentile of
/// the update and of the drawing, in milliseconds. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* pellix_frame_costs() {
    static std::string text;
    if (!g_game || g_game->costs.empty()) return "null";
    auto stats = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return nlohmann::json{{"median", v[v.size() / 2]}, {"p95", v[v.size() * 95 / 100]}};
    };
    std::vector<double> update, draw;
    for (auto [u, d] : g_game->costs) {
        update.push_back(u);
        draw.push_back(d);
    }
    text = nlohmann::json{{"frames", update.size()}, {"update", stats(update)}, {"draw", stats(draw)}}.dump();
    return text.c_str();
}

/// The runner's `state` JSON; valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* pellix_state() {
    if (!g_game) return "null";
    g_game->stateText = pellix::DumpState(*g_game->app).dump();
    return g_game->stateText.c_str();
}

}  // extern "C"

int main() {
    pellix_link_sdl_helpers();
    engine::Log::SetEcho(PageSetting("verbose") == "1");
    engine::Log::SetEchoErrors(true);

    pellix::GameOptions options;
    options.headless = false;
    options.dataDir = "/data";
    options.gameServices = true;
    options.startAtLoading = true;
    options.developmentKeys = PageSetting("dev-keys") == "1";
    options.soundDevice = true;
    // A page's setting that cannot be used is left out with a word on the
    // console: the game still starts, as a tapped link must.
    std::string why;
    std::optional<std::uint64_t> seed;
    if (std::string text = PageSetting("seed"); !text.empty()) {
        seed = pellix::ParseSeed(text, why);
        if (!seed) std::cerr << "pellix: ignoring the seed: " << why << "\n";
    }
    options.seed = pellix::LaunchSeed(false, seed);
    if (std::string top = PageSetting("safe-area"); !top.empty()) {
        why = pellix::ApplyMeasuredSetting(options, "safeAreaTop", top);
        if (!why.empty()) std::cerr << "pellix: ignoring the safe area: " << why << "\n";
    }
    options.platform.remoteConfigSource = PageSetting("remote-config");
    options.adsSettings = PageSetting("ads");
    options.makeServices = pellix::GameServicesFor(options, why);
    if (!options.makeServices) {
        std::cerr << "pellix: ignoring the ads settings: " << why << "\n";
        options.adsSettings.clear();
        options.makeServices = pellix::GameServicesFor(options, why);
    }

    auto* game = new WebGame();
    game->window = pellix::OpenDesktopWindow(std::cerr);
    if (!game->window) return 1;
    game->app = std::make_unique<pellix::GameApp>(options);
    std::string error;
    game->renderer = engine::Renderer::CreateForWindow(*game->window, &error);
    if (!game->renderer) {
        std::cerr << "pellix: the page's canvas cannot be drawn into: " << error << "\n";
        return 1;
    }
    pellix::AnnounceSeed(game->app->options().seed, std::cout);
    engine::Application::SetUrlOpener([](const std::string& url) {
        EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, url.c_str());
    });
    game->last = std::chrono::steady_clock::now();
    g_game = game;
    EM_ASM({ if (Module.pellixStarted) Module.pellixStarted(); });
    // The browser paces the frames (its display's refresh).
    emscripten_set_main_loop_arg(Frame, nullptr, 0, 0);
    return 0;
}
