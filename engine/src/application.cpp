/*
 * Keeps process-wide application state in globals: how links are opened, whether quitting was
 * requested and whether the run is headless. `Quit` only raises a flag for callers to poll.
 */
#include "engine/application.h"

#include "engine/log.h"

namespace engine {
namespace {
// While empty, links are only logged.
std::function<void(const std::string&)> g_opener;
bool g_quit = false;
bool g_headless = true;
}  // namespace

void Application::OpenURL(const std::string& url) {
    if (g_opener) {
        g_opener(url);
        return;
    }
    Log::Info("open URL: " + url);
}

void Application::SetUrlOpener(std::function<void(const std::string&)> opener) {
    g_opener = std::move(opener);
}

void Application::Quit() { g_quit = true; }
bool Application::quitRequested() { return g_quit; }
bool Application::isHeadless() { return g_headless; }
void Application::SetHeadless(bool headless) { g_headless = headless; }

// Dropping the opener also releases whatever it captured.
void Application::Reset() {
    g_opener = nullptr;
    g_quit = false;
    g_headless = true;
}

}  // namespace engine
