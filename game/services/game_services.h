#pragma once
/// What the real game installs behind `Services`: each group of calls over
/// the part of the game that serves it. Adverts go to `AdsManager`, over the
/// ads SDK agent given here (see `game_services_ads.cpp`).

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

private:
    std::shared_ptr<platform::IronSourceAgent> adsAgent_;
};

}  // namespace pellix
