#pragma once
/// Everything of game/screens/ that lives for the process rather than for a
/// game (what the next colour hammer and compliment pop-ups show) goes back to its start here, so that one game in a process
/// starts as a fresh process would. A new process-wide value of this folder
/// is reset here too.

namespace pellix {

void ResetScreensState();

}  // namespace pellix
