#pragma once

#include <string>

namespace engine {
struct InputEvent;
}

namespace pellix {

class GameApp;

/// What one event of the window does to the game: pointer events enter
/// through `engine::Input::Feed`, as the script runner's do; keys go to the
/// key state; minimising and restoring send the app to the background and
/// back. False for the window's close.
bool HandleWindowEvent(GameApp& app, const engine::InputEvent& e);

/// Opens the window and plays until it is closed. Returns the exit status;
/// without a display it says so, and how to run headless, and returns 1.
int RunDesktop(GameApp& app);

/// Where the window keeps the recording of its last game: "replays/last.pxr"
/// in the data folder (`dataDir`, or the default one when empty). The one
/// before it is moved to "replays/previous.pxr".
std::string LastGameRecording(const std::string& dataDir);

}  // namespace pellix
