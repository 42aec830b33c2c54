#include "game/screens/store_notice.h"

#include "engine/preferences.h"
#include "engine/time.h"

namespace pellix {

void StoreNotice::Show(const std::string& text) {
    said_ = text;
    if (Message) Message->text = text;
    secondsLeft = text.empty() ? 0 : kSeconds;
    if (Canvas) Canvas->SetEnabled(!text.empty());
}

std::string StoreNotice::Showing() const {
    return Canvas && Canvas->enabled() && Message ? Message->text : std::string();
}

void StoreNotice::Update() {
    if (std::string now = engine::Preferences::Notice(); now != said_) {
        if (now.empty())
            said_.clear();  // nothing new to say; what shows runs its time
        else
            Show(now);
    }
    if (secondsLeft <= 0) return;
    // Real time: the notice must not stay up for ever under a paused game.
    secondsLeft -= engine::Time::unscaledDeltaTime();
    if (secondsLeft <= 0 && Canvas) Canvas->SetEnabled(false);
}

}  // namespace pellix
