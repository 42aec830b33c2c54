/*
 * Fans events out to the sinks that `InitTracking` registers. The `TrackEvent` overloads all end
 * in the one taking parameters, which feeds the limited channel for listed names and then every
 * ordinary sink. The advert methods turn an advert type into an event name first.
 */
#include "game/services/tracking_manager.h"

#include <nlohmann/json.hpp>
#include <string>

#include "game/services/firebase_analytics.h"

namespace pellix {

std::map<std::string, bool> TrackingManager::LimitedEventList;

void TrackingManager::InitTracking() {
    // The order of adding is the order of delivery; `back()` is the sink just added, started
    // before the next one is made.
    Analytics.push_back(std::make_unique<FirebaseAnalytics>());
    Analytics.back()->Init({});
    Analytics.push_back(std::make_unique<VantorAnalytics>());
    Analytics.back()->Init({});
}

void TrackingManager::TrackEvent(const std::string& eventName) { TrackEvent(eventName, Parameters::object()); }

void TrackingManager::TrackEvent(const std::string& eventName, const Parameters& parameters) {
    // Being in the list is what counts: a name stored with false is passed on too.
    if (LimitedEventList.count(eventName)) TrackLimitedEvent(eventName, parameters);
    for (auto& sink : Analytics) sink->TrackEvent(eventName, parameters);
}

void TrackingManager::TrackEvent(const std::string& eventName, const std::string& Key, const std::string& value) {
    // A pair that begins with a string makes the JSON library build an object with one member, not
    // an array.
    TrackEvent(eventName, Parameters{{Key, value}});
}

void TrackingManager::TrackLimitedEvent(const std::string& eventName, const Parameters& parameters) {
    for (auto& sink : LimitedAnalytics) sink->TrackEvent(eventName, parameters);
}

// Replaces the whole list; names set earlier are not kept.
void TrackingManager::SetLimitedEventList(std::map<std::string, bool> list) { LimitedEventList = std::move(list); }

namespace {
// Picks the name that matches the type. `NUM` is no advert, so it gives null and the callers send
// no plain event.
const char* PlainEvent(AdsType type, const char* banner, const char* inter, const char* reward) {
    switch (type) {
        case AdsType::Banner: return banner;
        case AdsType::Interstitial: return inter;
        case AdsType::RewardedVideo: return reward;
        case AdsType::NUM: break;
    }
    return nullptr;
}
}  // namespace

void TrackingManager::TrackAdsShow(AdsType adsType) {
    if (const char* e = PlainEvent(adsType, "ADS_BANNER_SHOW", "ADS_INTERSTITIAL_SHOW", "ADS_REWARD_SHOW"))
        TrackEvent(e);
    // Sent straight to the limited channel, so it does not depend on the name being in
    // `LimitedEventList`, and it goes out even when there was no plain event.
    TrackLimitedEvent("af_ad_view", Parameters{{"af_adrev_ad_type", ToString(adsType)}});
}

void TrackingManager::TrackAdsClick(AdsType adsType) {
    if (const char* e = PlainEvent(adsType, "ADS_BANNER_CLICK", "ADS_INTERSTITIAL_CLICK", "ADS_REWARD_CLICK"))
        TrackEvent(e);
    TrackLimitedEvent("af_ad_click", Parameters{{"af_adrev_ad_type", ToString(adsType)}});
}

// Unlike show and click, this makes no limited call of its own. A finished interstitial sends
// "ADS_INTERSTITIAL_COMPLETE" with `reason` under "location".
void TrackingManager::TrackAdsComplete(AdsType adsType, const std::string& reason) {
    const char* e = PlainEvent(adsType, "ADS_BANNER_COMPLETE", "ADS_INTERSTITIAL_COMPLETE", "ADS_REWARD_COMPLETE");
    if (e) TrackEvent(e, Parameters{{"location", reason}});
}

void TrackingManager::OnApplicationPause(bool paused) {
    // Only the ordinary sinks hear of a pause; the limited ones are not told.
    for (auto& sink : Analytics) sink->ApplicationOnPause(paused);
}

}  // namespace pellix
