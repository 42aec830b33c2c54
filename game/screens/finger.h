#pragma once
/// The screens as a finger meets them: which buttons of the top screen it
/// can press now, and whether it can press a named one. The script runner's
/// `press`, the bot and the UI explorer all ask here, so that no tool presses
/// what a player could not (see `engine/ui/finger.h` for the rule).

#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/finger.h"

namespace pellix {

class GameState;

/// The screen a finger meets first: the top pop-up, else the full-screen
/// state; none before the screens are up.
GameState* TopScreen();

/// The buttons of the top screen that a finger reaches now, in tree order.
std::vector<engine::ui::Button*> ReachableButtonsOnTop();

struct ButtonReach {
    /// Null when the screen has no button bound to the handler.
    engine::ui::Button* button = nullptr;
    engine::ui::FingerCheck check;
    /// "press SCREEN HANDLER: the button is covered at its centre by ..."; empty
    /// when reachable.
    std::string why;
};

/// The screen's button bound to the handler, as a finger would find it: one
/// that is reachable when any is, else the first bound one with why it is out
/// of reach. The screen is a full-screen state or a pop-up, by name.
ButtonReach FindForFinger(const std::string& screen, const std::string& handler);

}  // namespace pellix
