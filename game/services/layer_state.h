#pragma once
/// Everything of game/services/ that lives for the process rather than for a
/// game (the Firebase gate, the remote values, the messaging token and the limited event list) goes back to its start here, so that one game in a process
/// starts as a fresh process would. A new process-wide value of this folder
/// is reset here too.

namespace pellix {

void ResetServicesState();

}  // namespace pellix
