#pragma once
/// Every screen name of the game and the button handlers each screen binds,
/// read from `ScreenTable` without building a scene: the script runner checks
/// its `press` lines against it before anything runs. The scene must bind
/// exactly these handlers (a test holds the two together).

#include <string>
#include <vector>

namespace pellix {

struct ScreenEntry {
    std::string name;
    bool popup;
    std::vector<std::string> handlers;
};

class ScreenCatalog {
public:
    static const std::vector<ScreenEntry>& All();
    /// The entry of a screen name (exact, case included), or none.
    static const ScreenEntry* Find(const std::string& name);
    static bool HasHandler(const std::string& screen, const std::string& handler);
};

}  // namespace pellix
