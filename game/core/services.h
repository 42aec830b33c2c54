#pragma once
/// The one door from the board and the screens to everything outside the
/// game: adverts, analytics, leaderboards and the store rating, the remote
/// pacing values and the pausing of game audio around an advert.
///
/// The scene installs an implementation before any of its objects wakes; a
/// test installs its own. This base answers the way the game behaves with
/// nothing behind it:
///   - an interstitial cannot be shown: the callback runs at once with false;
///   - a rewarded video is never available, and asking for one never calls back;
///   - no banner shows;
///   - events, scores and leaderboard requests go nowhere;
///   - the pacing intervals are their defaults (100 s gameplay, 30 s general);
///   - the game counts as rated once "rate" is stored as 1; rating opens the
///     store page and stores that mark.
///
/// Process-wide; main thread only.

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "game/core/ads_types.h"

namespace engine {
class World;
}

namespace pellix {

class Services {
public:
    /// True when the advert ran to its end (a rewarded video: the reward was earned).
    using AdResult = std::function<void(bool)>;
    /// Event parameters: a JSON object of name → string or number.
    using EventParams = nlohmann::json;

    static constexpr double kDefaultTimeBetween2IntersGameplay = 100.0;
    static constexpr double kDefaultTimeBetween2IntersGeneral = 30.0;

    virtual ~Services() = default;

    // ---- Adverts -----------------------------------------------------------
    /// Called once when the board wakes.
    virtual void AdsInit() {}
    virtual void ShowRewardVideo(AdResult done, const std::string& reason);
    virtual bool IsRewardAvailable() { return false; }
    virtual void ShowInterstitial(AdResult done, const std::string& reason, bool showLoading);
    virtual void ShowBanner() {}
    virtual void HideBanner() {}
    /// A rewarded video is on screen.
    virtual bool IsRewardShowing() { return false; }
    /// Where a banner shows on the phone's screen now, so that the screens
    /// keep their content clear of it. The ad network only draws the strip.
    struct BannerSpace {
        bool showing = false;
        /// At the top edge; at the bottom otherwise.
        bool atTop = false;
        /// Layout px (of the 1080×1920 reference).
        float height = 0;
    };
    /// No banner by default.
    virtual BannerSpace Banner() { return {}; }
    /// What the ads SDK shows over the game (a stand-in network's advert
    /// and banner strip), made into the scene being built; `foreground` is
    /// how it hands the screen back once an advert has closed. Nothing by default.
    virtual void BuildAdsView(engine::World& /*world*/, std::function<void()> /*foreground*/) {}

    // ---- Pacing (remote configuration) -------------------------------------
    /// Seconds of unfrozen play between two gameplay interstitials.
    virtual double TimeBetween2IntersGameplay() { return kDefaultTimeBetween2IntersGameplay; }
    /// Seconds of unfrozen time between two "general" interstitials.
    virtual double TimeBetween2IntersGeneral() { return kDefaultTimeBetween2IntersGeneral; }

    // ---- Analytics ---------------------------------------------------------
    virtual void TrackEvent(const std::string& name, const EventParams& params);
    void TrackEvent(const std::string& name);
    /// An advert was shown, clicked, or ran to its end (with the caller's
    /// reason as "location"); by default the plain events through `TrackEvent`.
    virtual void TrackAdsShow(AdsType type);
    virtual void TrackAdsClick(AdsType type);
    virtual void TrackAdsComplete(AdsType type, const std::string& reason);

    // ---- Leaderboards and rating -------------------------------------------
    virtual void PostBestScore(double /*score*/) {}
    virtual void PostHighestIndex(int /*index*/) {}
    virtual void ShowLeaderboardsUI() {}
    /// The stored "rate" mark is 1: the player was sent to the store page.
    virtual bool IsRated();
    /// Opens the store page of the game (every time) and, the first time,
    /// stores the "rate" mark.
    virtual void Rate();

    /// The installed services (the defaults above until one is installed).
    static Services& Get();
    /// Replaces the installed services; null puts the defaults back.
    static void Install(std::unique_ptr<Services> services);
    static void Reset() { Install(nullptr); }
};

}  // namespace pellix
