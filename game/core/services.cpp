#include "game/core/services.h"

#include "engine/application.h"
#include "engine/preferences.h"
#include "game/core/build_config.h"

namespace pellix {

namespace {
std::unique_ptr<Services>& Installed() {
    static std::unique_ptr<Services> s = std::make_unique<Services>();
    return s;
}
}  // namespace

void Services::ShowRewardVideo(AdResult, const std::string&) {
    // No video: the tap has no effect and nobody is called back.
}

void Services::ShowInterstitial(AdResult done, const std::string&, bool) {
    if (done) done(false);
}

void Services::TrackEvent(const std::string&, const EventParams&) {}

namespace {
const char* AdsEventStem(AdsType type) {
    switch (type) {
        case AdsType::Banner: return "ADS_BANNER_";
        case AdsType::Interstitial: return "ADS_INTERSTITIAL_";
        case AdsType::RewardedVideo: return "ADS_REWARD_";
        case AdsType::NUM: break;
    }
    return nullptr;
}
}  // namespace

void Services::TrackAdsShow(AdsType type) {
    if (const char* stem = AdsEventStem(type)) TrackEvent(std::string(stem) + "SHOW");
}

void Services::TrackAdsClick(AdsType type) {
    if (const char* stem = AdsEventStem(type)) TrackEvent(std::string(stem) + "CLICK");
}

void Services::TrackAdsComplete(AdsType type, const std::string& reason) {
    if (const char* stem = AdsEventStem(type))
        TrackEvent(std::string(stem) + "COMPLETE", EventParams{{"location", reason}});
}

bool Services::IsRated() { return engine::Preferences::GetInt("rate", 0) == 1; }

void Services::Rate() {
    bool wasRated = IsRated();
    engine::Application::OpenURL(BuildConfig::StorePageUrl());
    if (!wasRated) engine::Preferences::SetInt("rate", 1);
}

Services& Services::Get() { return *Installed(); }

void Services::Install(std::unique_ptr<Services> services) {
    Installed() = services ? std::move(services) : std::make_unique<Services>();
}

}  // namespace pellix
