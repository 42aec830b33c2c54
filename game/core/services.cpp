#include "game/core/services.h"

#include <nlohmann/json.hpp>

#include "game/core/store_page.h"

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

void Services::TrackEvent(const std::string& name) { TrackEvent(name, EventParams::object()); }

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

// The store page and the stored mark are the device's own, with or without
// play services behind them.
bool Services::IsRated() { return StorePage::IsRated(); }

void Services::Rate() { StorePage::Rate(); }

Services& Services::Get() { return *Installed(); }

void Services::Install(std::unique_ptr<Services> services) {
    Installed() = services ? std::move(services) : std::make_unique<Services>();
}

}  // namespace pellix
