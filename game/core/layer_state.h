#pragma once
/// Everything of game/core/ that lives for the process rather than for a
/// game (the session flag) goes back to its start here, so that one game in a process
/// starts as a fresh process would. A new process-wide value of this folder
/// is reset here too.

namespace pellix {

void ResetCoreState();

}  // namespace pellix
