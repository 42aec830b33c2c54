#pragma once

#include <string>

namespace pellix {

class GameApp;

/// Opens the window and plays until it is closed. Returns the exit status;
/// without a display it says so, and how to run headless, and returns 1.
int RunDesktop(GameApp& app);

/// Where the window keeps the recording of its last game: "replays/last.pxr"
/// in the data folder (`dataDir`, or the default one when empty). The one
/// before it is moved to "replays/previous.pxr".
std::string LastGameRecording(const std::string& dataDir);

}  // namespace pellix
