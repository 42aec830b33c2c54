/*
 * Leaves the pop-up through the state manager when its close button is tapped.
 */
#include "game/screens/placeholder_popup.h"

#include "game/screens/state_manager.h"

namespace pellix {

void PlaceholderPopup::OnCloseClicked() { StateManager::instance()->ExitPopUp(*this); }

}  // namespace pellix
