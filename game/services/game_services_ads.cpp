// The advert calls of the game's services: all through the ads facade.

#include "game/ads/ads_manager.h"
#include "game/ads/ironsource_adapter.h"
#include "game/services/game_services.h"

namespace pellix {

// The parameter is moved into the member, so the member is what the body must install; the
// parameter is empty by then.
GameServices::GameServices(std::shared_ptr<platform::IronSourceAgent> adsAgent)
    : adsAgent_(std::move(adsAgent)) {
    platform::IronSource::SetAgent(adsAgent_);
}

GameServices::~GameServices() {
    // Takes the agent out only while it is still this object's. If a later instance has installed
    // its own, destroying this one leaves that agent in place.
    if (platform::IronSource::Agent() == adsAgent_.get()) platform::IronSource::SetAgent(nullptr);
}

void GameServices::AdsInit() { AdsManager::instance()->InitInit(); }

void GameServices::ShowRewardVideo(AdResult done, const std::string& reason) {
    AdsManager::instance()->ShowRewardVideo(std::move(done), reason);
}

bool GameServices::IsRewardAvailable() { return AdsManager::instance()->IsRewardAvailable(); }

bool GameServices::IsRewardShowing() { return AdsManager::instance()->IsRewardShowing(); }

void GameServices::ShowInterstitial(AdResult done, const std::string& reason, bool showLoading) {
    AdsManager::instance()->ShowInterstitial(std::move(done), reason, showLoading);
}

void GameServices::BuildAdsView(engine::World& world, std::function<void()> foreground) {
    // Without an agent nothing is drawn and `foreground` is dropped uncalled.
    if (adsAgent_) adsAgent_->BuildView(world, kBannerHeight, std::move(foreground));
}

void GameServices::ShowBanner() { AdsManager::instance()->ShowBanner(); }

void GameServices::HideBanner() { AdsManager::instance()->HideBanner(); }

Services::BannerSpace GameServices::Banner() {
    AdsManager* ads = AdsManager::instance();
    const IronSourceAdapter* a = ads ? ads->Adapter() : nullptr;
    // Tested in this order because each test needs the one before it: no adapter, a banner not
    // loaded or a hidden one all answer with a default `BannerSpace`.
    if (!a || a->mBannerLoadState != AdsLoadState::Loaded || !a->MBannerVisibility()) return {};
    return {true, IsTopBanner(a->bannerPosition()), kBannerHeight};
}

}  // namespace pellix
