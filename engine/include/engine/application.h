#pragma once
/// Application services: opening a URL, quitting, and which backend runs.

#include <functional>
#include <string>

namespace engine {

class Application {
public:
    /// Hands the URL to the system (desktop) or writes "open URL: <url>" to the
    /// log (headless). Never goes through a shell.
    static void OpenURL(const std::string& url);
    /// The desktop backend installs its launcher here; none means headless.
    static void SetUrlOpener(std::function<void(const std::string&)> opener);

    static void Quit();
    static bool quitRequested();

    static bool isHeadless();
    static void SetHeadless(bool headless);

    static void Reset();
};

}  // namespace engine
