/*
 * Sets the engine's time scale back to 1, normal speed.
 */
#include "game/screens/booster_time.h"

#include "engine/time.h"

namespace pellix {

void ResumeGameTimeForBooster() { engine::Time::SetTimeScale(1); }

}  // namespace pellix
