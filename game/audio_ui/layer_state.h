#pragma once
/// Everything of game/audio_ui/ that lives for the process rather than for a
/// game (the sounds and haptics asked for, and the warnings given) goes back to its start here, so that one game in a process
/// starts as a fresh process would. A new process-wide value of this folder
/// is reset here too.

namespace pellix {

void ResetAudioUiState();

}  // namespace pellix
