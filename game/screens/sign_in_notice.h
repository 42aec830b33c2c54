#pragma once
/// The banner the game service shows as a player signs in from the
/// leaderboard button ("Signed in to Play Games", or that it failed): at the
/// top of the screen, over everything, letting touches through, gone after a
/// few seconds of real time. On a phone the service's sign-in screens take
/// the game to the background and the return re-arms the session flag; the
/// stand-in never leaves the game, so the banner's going does it.

#include "engine/object.h"
#include "engine/ui/text.h"

namespace pellix {

class SignInNotice : public engine::Component {
public:
    static constexpr float kSeconds = 3;
    static constexpr const char* kObjectName = "SignInNotice";
    static constexpr const char* kSignedIn = "Signed in to Play Games";
    static constexpr const char* kFailed = "Could not sign in to Play Games";

    engine::ui::Text* Message = nullptr;
    float secondsLeft = 0;

    /// Shows the outcome of a sign-in from the button; without a banner in
    /// the scene, only re-arms the session flag.
    static void Show(bool signedIn);
    void Update() override;
};

}  // namespace pellix
