#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "engine/window.h"

namespace pellix {

class GameApp;

/// What one event of the window does to the game: pointer events enter
/// through `engine::Input::Feed`, as the script runner's do; keys go to the
/// key state; minimising and restoring send the app to the background and
/// back. False for the window's close.
bool HandleWindowEvent(GameApp& app, const engine::InputEvent& e);

/// Opens the game's window. Without a display it says so on `err`, and how
/// to run headless, and returns null. Opened before the game is made, so
/// that nothing of the game (its sound device, say) speaks first.
std::unique_ptr<engine::Window> OpenDesktopWindow(std::ostream& err);

/// Plays in the window until it is closed. Returns the exit status.
int RunDesktop(GameApp& app, std::unique_ptr<engine::Window> window);

/// Where the window keeps the recording of its last game: "replays/last.pxr"
/// in the data folder (`dataDir`, or the default one when empty). The one
/// before it is moved to "replays/previous.pxr", unless that game crashed
/// (its recording has no end line): then it is kept as
/// "replays/crashed-YYYYMMDD-HHMMSS.pxr" (UTC; the last five are kept).
std::string LastGameRecording(const std::string& dataDir);

}  // namespace pellix
