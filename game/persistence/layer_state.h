#pragma once
/// Everything of game/persistence/ that lives for the process rather than for a
/// game (the save manager and the cached save path and device id) goes back to its start here, so that one game in a process
/// starts as a fresh process would. A new process-wide value of this folder
/// is reset here too.

namespace pellix {

void ResetPersistenceState();

}  // namespace pellix
