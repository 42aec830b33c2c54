/*
 * Hands the reset on to the two classes that front the state.
 */
#include "game/audio_ui/layer_state.h"

#include "game/audio_ui/audio_system.h"
#include "game/audio_ui/vibrate_manager.h"

namespace pellix {

void ResetAudioUiState() {
    AudioSystem::Reset();
    VibrateManager::Reset();
}

}  // namespace pellix
