#include "game/screens/store_notice.h"

#include "engine/time.h"

namespace pellix {

void StoreNotice::Update() {
    // Real time: the notice must not stay up for ever under a paused game.
    secondsLeft -= engine::Time::unscaledDeltaTime();
    if (secondsLeft <= 0) gameObject().SetActive(false);
}

}  // namespace pellix
