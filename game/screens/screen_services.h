#pragma once
/// What the screens ask of systems that live outside them: adverts, the
/// leaderboards and two remote pacing values, plus the build's configuration
/// for the feedback mail. Each request goes through a seam that those systems
/// install when they exist; until then the defaults below answer, which are
/// what the game does with no ads network and no play services:
///   - an interstitial cannot be shown: the callback runs at once with false;
///   - a rewarded video is never available, and asking for one never calls back;
///   - leaderboard requests do nothing;
///   - the general interstitial interval is 30 s.
///
/// Process-wide; main thread only. `Reset()` puts the defaults back (tests).

#include <functional>
#include <string>

namespace pellix {

class ScreenServices {
public:
    /// True when the advert ran to its end (a rewarded video: the reward was earned).
    using AdResult = std::function<void(bool)>;

    struct Seams {
        std::function<void(AdResult done, const std::string& reason)> showRewardVideo;
        std::function<bool()> isRewardAvailable;
        std::function<void(AdResult done, const std::string& reason, bool showLoading)>
            showInterstitial;
        /// Seconds of unfrozen play between two "general" interstitials.
        std::function<double()> timeBetween2IntersGeneral;
        std::function<void(double score)> postBestScore;
        std::function<void()> showLeaderboardsUI;
    };

    /// The installed seams; an empty one falls back to its default.
    static Seams& seams();

    static void ShowRewardVideo(AdResult done, const std::string& reason);
    static bool IsRewardAvailable();
    static void ShowInterstitial(AdResult done, const std::string& reason, bool showLoading);
    static double TimeBetween2IntersGeneral();
    static void PostBestScore(double score);
    static void ShowLeaderboardsUI();

    /// Build configuration of the feedback mail (CMake: PELLIX_FEEDBACK_ADDRESS,
    /// PROJECT_VERSION).
    static constexpr const char* kFeedbackAddress = PELLIX_FEEDBACK_ADDRESS;
    static constexpr const char* kProductName = "Pellix 3D";
    static constexpr const char* kVersion = PELLIX_VERSION;
    /// The advertising status the mail reports.
    static constexpr const char* kAdsStatus = "Enable";

    static void Reset();
};

}  // namespace pellix
