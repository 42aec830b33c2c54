#include "app/desktop.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <thread>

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

std::string LastGameRecording(const std::string& dataDir) {
    if (!dataDir.empty()) engine::AppPaths::SetPersistentDataPath(dataDir);
    std::string folder = engine::AppPaths::PersistentDataPath() + "/replays";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::filesystem::rename(folder + "/last.pxr", folder + "/previous.pxr", ec);
    return folder + "/last.pxr";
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
        case T::Resized: break;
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
    auto last = Clock::now();
    bool running = true;
    while (running && !engine::Application::quitRequested()) {
        for (const engine::InputEvent& e : window->PollEvents())
            running = HandleWindowEvent(app, e) && running;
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
        app.Render(*renderer);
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
