#include "app/desktop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>
#include <vector>

#include "app/frame_pacer.h"
#include "app/launch.h"
#include "game/scenes/game_app.h"
#include "engine/app_paths.h"
#include "engine/application.h"
#include "engine/audio.h"
#include "engine/haptics.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/screen.h"
#include "engine/time.h"
#include "engine/window.h"

namespace pellix {

namespace {

namespace fs = std::filesystem;

/// Recordings of crashed games kept at once; the oldest goes first.
constexpr std::size_t kKeptCrashes = 5;

/// A recording the game finished ends with its end line; one that does not
/// is of a game that crashed or was killed.
bool EndsWithEndLine(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return true;
    const std::streamoff size = in.tellg();
    const std::streamoff tail = std::min<std::streamoff>(size, 64);
    std::string text(static_cast<std::size_t>(tail), '\0');
    in.seekg(size - tail);
    in.read(text.data(), tail);
    if (text.empty() || text.back() != '\n') return false;
    const std::size_t start = text.rfind('\n', text.size() - 2);
    return text.compare(start == std::string::npos ? 0 : start + 1, 4, "end ") == 0;
}

void KeepCrashed(const std::string& folder, const std::string& path) {
    std::error_code ec;
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    std::string name = folder + "/crashed-" + stamp + ".pxr";
    for (int n = 2; fs::exists(name, ec); ++n) name = folder + "/crashed-" + stamp + "-" + std::to_string(n) + ".pxr";
    fs::rename(path, name, ec);
    if (ec) return;
    engine::Log::Warning("The last game stopped while it was recorded; its recording is kept as " + name);
    std::vector<fs::path> crashed;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().filename().string().rfind("crashed-", 0) == 0) crashed.push_back(e.path());
    if (crashed.size() <= kKeptCrashes) return;
    // Oldest first: by when each was last written (two may share a second).
    auto written = [&](const fs::path& p) { return fs::last_write_time(p, ec); };
    std::sort(crashed.begin(), crashed.end(), [&](const fs::path& a, const fs::path& b) {
        return std::pair(written(a), a.string()) < std::pair(written(b), b.string());
    });
    for (std::size_t i = 0; i + kKeptCrashes < crashed.size(); ++i) fs::remove(crashed[i], ec);
}

}  // namespace

std::string LastGameRecording(const std::string& dataDir) {
    if (!dataDir.empty()) engine::AppPaths::SetPersistentDataPath(dataDir);
    std::string folder = engine::AppPaths::PersistentDataPath() + "/replays";
    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::string last = folder + "/last.pxr";
    if (fs::exists(last, ec) && !EndsWithEndLine(last))
        KeepCrashed(folder, last);
    else
        fs::rename(last, folder + "/previous.pxr", ec);
    return last;
}

bool HandleWindowEvent(GameApp& app, const engine::InputEvent& e) {
    using T = engine::InputEvent::Type;
    switch (e.type) {
        case T::PointerDown: engine::Input::Feed(engine::PointerPhase::Down, e.position); break;
        case T::PointerMove: engine::Input::Feed(engine::PointerPhase::Move, e.position); break;
        case T::PointerUp: engine::Input::Feed(engine::PointerPhase::Up, e.position); break;
        case T::Key: engine::Input::KeyDown(e.key); break;
        case T::FocusLost: app.Pause(true); break;
        case T::FocusGained: app.Pause(false); break;
        case T::Quit:
            app.WindowClosed();
            return false;
        case T::Resized:
        case T::Exposed: break;
    }
    return true;
}

std::unique_ptr<engine::Window> OpenDesktopWindow(std::ostream& err) {
    std::string error;
    auto window = engine::Window::Open("Pellix 3D", 540, 960, &error);
    if (!window)
        err << "pellix: " << error << "\n"
            << "pellix: to play without a window, run it headless with a script:\n"
            << "    pellix --headless --script FILE   (or --script - to read standard input)\n";
    return window;
}

int RunDesktop(GameApp& app, std::unique_ptr<engine::Window> window) {
    std::string error;
    auto renderer = engine::Renderer::CreateForWindow(*window, &error);
    if (!renderer) {
        std::cerr << "pellix: the window opened but cannot be drawn into: " << error << "\n";
        return 1;
    }
    AnnounceSeed(app.options().seed, std::cout);
    engine::Window* win = window.get();
    engine::Application::SetUrlOpener([win](const std::string& url) { win->OpenUrl(url); });
    if (!engine::Audio::Output().MixesToDevice())
        std::cerr << "pellix: no sound device could be opened; playing silent "
                     "(--audio-driver picks one)\n";
    engine::Haptics::UseControllers(true);

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto last = start;
    FramePacer pacer;
    bool running = true;
    while (running && !engine::Application::quitRequested()) {
        for (const engine::InputEvent& e : window->PollEvents()) {
            running = HandleWindowEvent(app, e) && running;
            using T = engine::InputEvent::Type;
            if (e.type == T::Exposed || e.type == T::Resized || e.type == T::FocusGained)
                pacer.Invalidate();
        }
        if (!running) break;
        // This frame's touches and layout are on the window as it is now.
        engine::Screen::SetOutputSize(window->Width(), window->Height());
        auto now = Clock::now();
        // Whole microseconds: a recording then writes each frame's time in
        // a few digits and replays exactly the time the game was given.
        float dt = static_cast<float>(
            std::round(std::chrono::duration<double>(now - last).count() * 1e6) / 1e6);
        last = now;
        app.Frame(dt);
        // A frame is summed up first, which costs a walk of the scene, and
        // drawn only when it shows something new: a software renderer pays
        // tens of milliseconds for each one drawn.
        renderer->SetProbing(true);
        app.Render(*renderer);
        renderer->SetProbing(false);
        const FramePacer::Draw draw =
            pacer.Decide(renderer->LastSignature(), std::chrono::duration<double>(now - start).count());
        if (draw.kind == FramePacer::Draw::Whole) app.Render(*renderer);
        for (int i = 0; i < draw.count; ++i) {
            renderer->RedrawOnly(draw.regions[i], i + 1 < draw.count);
            app.Render(*renderer);
        }
        int fps = engine::Time::targetFrameRate() > 0 ? engine::Time::targetFrameRate() : 60;
        auto frameEnd = now + std::chrono::microseconds(1000000 / fps);
        std::this_thread::sleep_until(frameEnd);
    }
    // Closing the window is leaving the app: it goes to the background first,
    // which stores an unfinished board.
    app.Pause(true);
    engine::Haptics::UseControllers(false);
    engine::Application::SetUrlOpener(nullptr);
    renderer.reset();
    return 0;
}

}  // namespace pellix
