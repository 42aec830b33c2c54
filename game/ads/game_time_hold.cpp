/*
 * Passes each hold on game time to the installed keeper under a fixed name per holder, so the ads
 * code needs no link to the screen state machine.
 */
#include "game/ads/game_time_hold.h"

namespace pellix {

namespace {
const char* NameOf(TimeHolder holder) { return holder == TimeHolder::Advert ? "advert" : "loading"; }

GameTimeHold::Keeper& TheKeeper() {
    static GameTimeHold::Keeper keeper;
    return keeper;
}
}  // namespace

void GameTimeHold::Set(TimeHolder holder, bool held) {
    if (TheKeeper().hold) TheKeeper().hold(NameOf(holder), held);
}

bool GameTimeHold::IsHeld(TimeHolder holder) {
    return TheKeeper().isHeld && TheKeeper().isHeld(NameOf(holder));
}

void GameTimeHold::SetKeeper(Keeper keeper) { TheKeeper() = keeper; }

}  // namespace pellix
