#pragma once
/// Reacts to the application coming back to the foreground: after the
/// player's own leaving it counts a session and offers an interstitial; after
/// the game sent them out (an advert, the leaderboard screen) it only re-arms
/// the session flag. The platform calls it on the main thread once per return.

#include "engine/object.h"

namespace pellix {

class SplashAdCallback : public engine::Component {
public:
    void DidEnterForeground();
};

}  // namespace pellix
