#pragma once
/// What the real game installs behind `Services`: each group of calls over
/// the part of the game that serves it. Adverts go to `AdsManager`, over the
/// ads SDK agent given here (see `game_services_ads.cpp`); analytics to
/// `TrackingManager`, the pacing intervals to the remote configuration,
/// leaderboards to `GooglePlayerServiceMgr` and rating to `RatingCotroller`
/// (see `game_services.cpp`). Main thread.

#include <memory>

#include "game/core/services.h"
#include "platform/iron_source.h"

namespace pellix {

class GameServices : public Services {
public:
    /// `adsAgent` becomes the process's ads SDK agent for as long as this
    /// lives; null leaves adverts off.
    explicit GameServices(std::shared_ptr<platform::IronSourceAgent> adsAgent);
    ~GameServices() override;

    // ---- Adverts -----------------------------------------------------------
    void AdsInit() override;
    void ShowRewardVideo(AdResult done, const std::string& reason) override;
    bool IsRewardAvailable() override;
    bool IsRewardShowing() override;
    void ShowInterstitial(AdResult done, const std::string& reason, bool showLoading) override;
    void ShowBanner() override;
    void HideBanner() override;
    /// Loaded and displayed, as the adapter last heard from the SDK.
    BannerSpace Banner() override;
    /// The agent's own view, when it draws one.
    void BuildAdsView(engine::World& world, std::function<void()> foreground) override;

    // ---- Analytics, pacing, leaderboards and rating (game_services.cpp) ----
    using Services::TrackEvent;
    void TrackEvent(const std::string& name, const EventParams& params) override;
    /// The plain event, then the limited channel's "af_ad_view" / "af_ad_click".
    void TrackAdsShow(AdsType type) override;
    void TrackAdsClick(AdsType type) override;
    double TimeBetween2IntersGameplay() override;
    double TimeBetween2IntersGeneral() override;
    void PostBestScore(double score) override;
    void PostHighestIndex(int index) override;
    void ShowLeaderboardsUI() override;
    bool IsRated() override;
    void Rate() override;

private:
    std::shared_ptr<platform::IronSourceAgent> adsAgent_;
};

}  // namespace pellix
