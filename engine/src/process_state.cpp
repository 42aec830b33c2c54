/*
 * Forwards to the engine's shared services in a fixed order: one function resets time, input,
 * tweens, routines and scenes, the other closes audio and preferences around screen and scene
 * resets.
 */
#include "engine/process_state.h"

#include "engine/audio.h"
#include "engine/input.h"
#include "engine/preferences.h"
#include "engine/routine.h"
#include "engine/scene_manager.h"
#include "engine/screen.h"
#include "engine/time.h"
#include "engine/tween.h"

namespace engine {

void ResetProcessState() {
    Time::Reset();
    Input::Reset();
    ResetTweens();
    Routines().Clear();
    SceneManager::Reset();
}

void CloseProcessState() {
    Audio::Close();
    Screen::Reset();
    SceneManager::Reset();
    Preferences::Close();
}

}  // namespace engine
