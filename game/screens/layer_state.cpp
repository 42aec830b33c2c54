/*
 * Sets two process-wide indices back to 0 for the next game.
 */
#include "game/screens/layer_state.h"

#include "game/screens/state_booster_hammer_color.h"
#include "game/screens/state_compliment.h"

namespace pellix {

void ResetScreensState() {
    StateBoosterHammerColor::TerminatedIndex = 0;
    StateCompliment::Index = 0;
}

}  // namespace pellix
