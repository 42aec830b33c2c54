#include "game/ads/game_time_hold.h"

#include <algorithm>

#include "game/screens/state_manager.h"

namespace pellix {

namespace {
const char* NameOf(TimeHolder holder) { return holder == TimeHolder::Advert ? "advert" : "loading"; }

StateManager* Screens() { return StateManager::IsInstanceValid() ? StateManager::instance() : nullptr; }
}  // namespace

void GameTimeHold::Set(TimeHolder holder, bool held) {
    if (StateManager* sm = Screens()) sm->HoldTime(NameOf(holder), held);
}

bool GameTimeHold::IsHeld(TimeHolder holder) {
    StateManager* sm = Screens();
    if (!sm) return false;
    std::vector<std::string> holders = sm->TimeHolders();
    return std::find(holders.begin(), holders.end(), NameOf(holder)) != holders.end();
}

}  // namespace pellix
