#pragma once
/// The one door through which the game reports events: each goes to every
/// registered sink in order. Start-up registers two, Firebase Analytics and
/// the publisher's kit. A limited channel for attribution events exists with
/// no sink and an empty list of names, so what goes there reaches nothing.
/// Main thread.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/core/scene_singleton.h"
#include "game/core/ads_types.h"
#include "game/services/ianalytic.h"

namespace pellix {

class TrackingManager : public SceneSingleton<TrackingManager> {
public:
    using Parameters = IAnalytic::Parameters;
    static const char* TypeName() { return "TrackingManager"; }

    /// Sinks of every event, in order.
    std::vector<std::unique_ptr<IAnalytic>> Analytics;
    /// Sinks of the limited channel (none in this game).
    std::vector<std::unique_ptr<IAnalytic>> LimitedAnalytics;
    /// Names of the events that also go to the limited channel (none in this game).
    static std::map<std::string, bool> LimitedEventList;

    /// Registers the two sinks and starts them; run once, when the component starts.
    virtual void InitTracking();
    virtual void TrackAdsShow(AdsType adsType);
    virtual void TrackAdsComplete(AdsType adsType, const std::string& reason);
    virtual void TrackAdsClick(AdsType adsType);

    void TrackEvent(const std::string& eventName);
    void TrackEvent(const std::string& eventName, const Parameters& parameters);
    void TrackEvent(const std::string& eventName, const std::string& Key, const std::string& value);
    void TrackLimitedEvent(const std::string& eventName, const Parameters& parameters);
    static void SetLimitedEventList(std::map<std::string, bool> list);

    void Start() override { InitTracking(); }
    void OnApplicationPause(bool paused) override;

    /// Empties the limited list (tests and boot).
    static void ResetStatics() { LimitedEventList.clear(); }
};

}  // namespace pellix
