/*
 * Puts the process-wide session flag back to its starting true.
 */
#include "game/core/layer_state.h"

#include "game/core/game_event_log.h"

namespace pellix {

void ResetCoreState() {
    GameEventLog::Reset();
}

}  // namespace pellix
