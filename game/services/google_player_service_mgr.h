#pragma once
/// The leaderboard wrapper: signs the player in to Play Games (silently at
/// start when the last sign-in succeeded, "isLoginLB"), posts the best score
/// and the highest block index, and opens the leaderboard screen. It lives
/// across scene loads. Main thread.

#include <cstdint>
#include <string>

#include "game/core/scene_singleton.h"

namespace pellix {

class GooglePlayerServiceMgr : public SceneSingleton<GooglePlayerServiceMgr> {
public:
    static const char* TypeName() { return "GooglePlayerServiceMgr"; }
    /// The pop-up that stands for the service's leaderboard screen.
    static constexpr const char* kLeaderboardPopup = "Leaderboard";

    void Start() override;

    /// Sign-in at start.
    static void SignIn();
    /// Sign-in from the leaderboard button.
    static void SignIn01();
    /// Reports a positive score; 0 or less is not sent.
    static void AddScoreToLeaderboard(const std::string& leaderboardId, std::int64_t score);
    static void PostBestScore(std::int64_t score);
    static void PostHighestIndex(std::int64_t index);
    /// Signed in: opens the leaderboards; otherwise signs in (press again to
    /// open them). Either way the return from the service's screens shows no
    /// foreground interstitial.
    static void ShowLeaderboardsUI();

    /// What the screens show around the service's own screens. The screens
    /// sit above the services, so the composition hands these in; unset,
    /// nothing is shown.
    struct Screens {
        /// The banner that tells how a sign-in from the button went.
        void (*signInAnswered)(bool signedIn) = nullptr;
        /// The pop-up that stands for the service's leaderboard screen.
        void (*openLeaderboard)() = nullptr;
    };
    static void SetScreens(Screens screens);
};

}  // namespace pellix
