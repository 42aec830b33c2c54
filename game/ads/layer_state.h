#pragma once
/// Everything of game/ads/ that lives for the process rather than for a
/// game (the work queued for the main thread, and the piggy bank's last warning) goes back to its start here, so that one game in a process
/// starts as a fresh process would. A new process-wide value of this folder
/// is reset here too.

namespace pellix {

void ResetAdsState();

}  // namespace pellix
