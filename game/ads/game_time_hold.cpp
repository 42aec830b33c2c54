#include "game/ads/game_time_hold.h"

#include "engine/time.h"
#include "game/screens/state_manager.h"

namespace pellix {

namespace {
bool g_held[2] = {false, false};
}  // namespace

void GameTimeHold::Set(TimeHolder holder, bool held) {
    g_held[static_cast<int>(holder)] = held;
    bool popups = StateManager::IsInstanceValid() && !StateManager::instance()->ShowingPopups().empty();
    engine::Time::SetTimeScale(g_held[0] || g_held[1] || popups ? 0.0f : 1.0f);
}

bool GameTimeHold::IsHeld(TimeHolder holder) { return g_held[static_cast<int>(holder)]; }

void GameTimeHold::Reset() { g_held[0] = g_held[1] = false; }

}  // namespace pellix
