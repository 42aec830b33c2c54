#pragma once

namespace pellix {

class GameApp;

/// Opens the window and plays until it is closed. Returns the exit status;
/// without a display it says so, and how to run headless, and returns 1.
int RunDesktop(GameApp& app);

}  // namespace pellix
