#pragma once
/// The ads SDK as the game's adapter uses it: one agent object that is
/// initialised with an application key and the ad units, loads and shows
/// banners, interstitials and rewarded videos, and reports what happens
/// through event lists. Events may be raised on any thread.
///
/// The real SDK is not part of this build; `LocalAdNetwork` stands in for it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdk_event.h"

namespace engine {
class World;
}

namespace platform {

enum class AdUnit { RewardedVideo, Interstitial, Banner };

enum class BannerEdge { Top, Bottom };

/// What the SDK tells about an error; the game does not read it.
struct AdError {
    int code = 0;
    std::string description;
};

/// What the SDK tells about a rewarded placement; the game does not read it.
struct AdPlacement {
    std::string name = "DefaultRewardedVideo";
    std::string rewardName = "Coins";
    int rewardAmount = 1;
};

/// One list per event, named as the SDK names them.
struct IronSourceEvents {
    SdkEvent<> onRewardedVideoAdOpenedEvent;
    SdkEvent<> onRewardedVideoAdClosedEvent;
    SdkEvent<bool> onRewardedVideoAvailabilityChangedEvent;
    SdkEvent<> onRewardedVideoAdStartedEvent;
    SdkEvent<> onRewardedVideoAdEndedEvent;
    SdkEvent<AdPlacement> onRewardedVideoAdRewardedEvent;
    SdkEvent<AdError> onRewardedVideoAdShowFailedEvent;
    SdkEvent<AdPlacement> onRewardedVideoAdClickedEvent;
    SdkEvent<> onInterstitialAdReadyEvent;
    SdkEvent<AdError> onInterstitialAdLoadFailedEvent;
    SdkEvent<> onInterstitialAdShowSucceededEvent;
    SdkEvent<AdError> onInterstitialAdShowFailedEvent;
    SdkEvent<> onInterstitialAdClickedEvent;
    SdkEvent<> onInterstitialAdOpenedEvent;
    SdkEvent<> onInterstitialAdClosedEvent;
    SdkEvent<> onBannerAdLoadedEvent;
    SdkEvent<AdError> onBannerAdLoadFailedEvent;
    SdkEvent<> onBannerAdClickedEvent;
    SdkEvent<> onBannerAdScreenPresentedEvent;
    SdkEvent<> onBannerAdScreenDismissedEvent;
    SdkEvent<> onBannerAdLeftApplicationEvent;
};

/// The agent. Calls come from the main thread.
class IronSourceAgent {
public:
    virtual ~IronSourceAgent() = default;
    virtual std::string pluginVersion() const = 0;
    virtual void init(const std::string& appKey, const std::vector<AdUnit>& units) = 0;
    virtual void shouldTrackNetworkState(bool track) = 0;
    virtual bool isInterstitialReady() = 0;
    virtual bool isRewardedVideoAvailable() = 0;
    /// A banner of the SDK's smart size.
    virtual void loadBanner(BannerEdge edge) = 0;
    virtual void displayBanner() = 0;
    virtual void hideBanner() = 0;
    virtual void loadInterstitial() = 0;
    virtual void showInterstitial() = 0;
    virtual void showRewardedVideo() = 0;
    virtual void onApplicationPause(bool paused) = 0;
    /// What the SDK shows over the game, made into the scene being built:
    /// nothing for an SDK that draws on its own (a phone's does).
    /// `bannerHeight` is the banner's size in layout px; `foreground` hands
    /// the screen back to the game once a closed advert is gone.
    virtual void BuildView(engine::World& /*world*/, float /*bannerHeight*/,
                           std::function<void()> /*foreground*/) {}

    IronSourceEvents events;
};

/// The process's one agent, if any is installed. Main thread only.
class IronSource {
public:
    static IronSourceAgent* Agent() { return Slot().get(); }
    static std::shared_ptr<IronSourceAgent> Shared() { return Slot(); }
    static void SetAgent(std::shared_ptr<IronSourceAgent> agent) { Slot() = std::move(agent); }

private:
    static std::shared_ptr<IronSourceAgent>& Slot() {
        static std::shared_ptr<IronSourceAgent> s;
        return s;
    }
};

}  // namespace platform
