/*
 * Resets the save manager first, then the path and id its file access relies on.
 */
#include "game/persistence/layer_state.h"

#include "game/persistence/save_game_manager.h"
#include "game/persistence/utility.h"

namespace pellix {

void ResetPersistenceState() {
    SaveGameManager::Reset();
    Utility::ClearCache();
}

}  // namespace pellix
