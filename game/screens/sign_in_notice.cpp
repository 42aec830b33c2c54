/*
 * Shows a banner, counts it down, then hides it and sets the session flag. With no banner to show,
 * the flag is set at once instead of waiting for a countdown that would never run.
 */
#include "game/screens/sign_in_notice.h"

#include "engine/time.h"
#include "game/core/game_event_log.h"

namespace pellix {

void SignInNotice::Show(bool signedIn) {
    engine::World* world = engine::World::Current();
    SignInNotice* notice = world ? world->FindObjectOfType<SignInNotice>(true) : nullptr;
    if (!notice) {
        GameEventLog::sessionFlag = true;
        return;
    }
    if (notice->Message) notice->Message->text = signedIn ? kSignedIn : kFailed;
    // Showing again while the banner is up restarts the full three seconds.
    notice->secondsLeft = kSeconds;
    notice->gameObject().SetActive(true);
}

void SignInNotice::Update() {
    // Real time: the banner must not stay up under a paused game.
    secondsLeft -= engine::Time::unscaledDeltaTime();
    if (secondsLeft > 0) return;
    gameObject().SetActive(false);
    GameEventLog::sessionFlag = true;
}

}  // namespace pellix
