#pragma once
/// The ad adapter for the ads SDK. It initialises the SDK, loads banners and
/// interstitials when the loading routines ask, shows adverts for the facade
/// and turns the SDK's events into load states, showing flags, result
/// callbacks, a resumed game and analytics events.
///
/// The SDK may raise its events on any thread. Each handler only re-posts its
/// work to the main thread through `MainThreadDispatcher`; the work runs at
/// the next drain, in arrival order. The one exception is the rewarded-video
/// availability, forwarded at once to `InternalEventOnRewardAdsChanged`.
///
/// A rewarded video closed before its reward arrived waits `kLateRewardGrace`
/// of real time for a late reward before it reports false: some networks
/// send the reward after the close.
///
/// A reward pays only the video it can belong to: the one on screen, or the
/// closed one still waiting for it. One that comes later than that is
/// dropped, also while the next video shows: a network's reward for the
/// video on screen follows that video's end, so a reward before its end,
/// after an earlier video went unpaid, is taken for that earlier one's.

#include <memory>
#include <vector>

#include "game/ads/base_ads_adapter.h"
#include "platform/iron_source.h"

namespace pellix {

class IronSourceAdapter : public BaseAdsAdapter {
public:
    /// Seconds of real time a closed video waits for a late reward.
    static constexpr float kLateRewardGrace = 1.0f;

    AdsLoadState mBannerLoadState = AdsLoadState::Idle;
    AdsLoadState mInterstitialLoadState = AdsLoadState::Idle;
    const IronSourceAdapterConfig* Config = nullptr;
    /// The rewarded video on screen has earned its reward.
    bool mHaveRewarded = false;

    /// `config` must be an `IronSourceAdapterConfig`; needs an installed agent.
    void Init(const BaseAdapterConfig* config) override;
    void StartAdsThread(std::array<bool, 3> status) override;
    bool IsInterstitialAvailable() override;
    bool IsRewardedVideoAvailable() override;
    void SetBannerPosition(BannerPosition position) override;
    void HideAdsBanner() override;
    void ShowAdsBanner() override;
    bool ShowAdsInterstitial(AdResult callback, const std::string& reason) override;
    bool ShowAdsReward(AdResult callback, const std::string& reason) override;
    void AdsRequestCallback(AdsType, bool) override {}
    void RequestBannerAds() override;
    void RequestInterstitialAds() override;
    void RequestRewardAds() override {}

    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;
    ~IronSourceAdapter() override;

    /// A closed video is waiting for a late reward.
    bool LateRewardPending() const { return static_cast<bool>(lateRewardCallback_); }

    // ---- Event work, on the main thread ---------------------------------------
    void RewardedVideoAdOpenedEvent();
    void RewardedVideoAdClosedEvent();
    /// Runs on the thread that delivers the event.
    void RewardedVideoAvailabilityChangedEvent(bool available);
    void RewardedVideoAdStartedEvent() {}
    void RewardedVideoAdEndedEvent();
    void RewardedVideoAdRewardedEvent();
    void RewardedVideoAdShowFailedEvent();
    void RewardedVideoAdClickedEvent();
    void InterstitialAdLoadSuccessEvent();
    void InterstitialAdLoadFailedEvent();
    void InterstitialAdShowSucceededEvent();
    void InterstitialAdShowFailedEvent();
    void InterstitialAdClickedEvent();
    void InterstitialAdOpenedEvent();
    void InterstitialAdClosedEvent();
    void BannerAdLoadedEvent();
    void BannerAdLoadFailedEvent();
    void BannerAdClickedEvent();
    void BannerAdScreenPresentedEvent() {}
    void BannerAdScreenDismissedEvent() {}
    void BannerAdLeftApplicationEvent() {}

private:
    /// A reward earned late, or none: pays the video waiting for it.
    void PayLateReward();
    void EndLateRewardWait();
    void Unsubscribe();
    template <typename... A>
    void Repost(platform::SdkEvent<A...>& event, void (IronSourceAdapter::*work)());

    std::shared_ptr<platform::IronSourceAgent> agent_;
    /// Handlers queued before this adapter went hold a weak copy and do nothing.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::vector<std::function<void()>> unsubscribe_;
    AdResult lateRewardCallback_;
    std::string lateRewardReason_;
    engine::RoutineId lateRewardWait_ = 0;
    /// A video answered false may still send its reward, late.
    bool staleRewardOwed_ = false;
    /// The video on screen has reported its end.
    bool videoEnded_ = false;
    /// A reward or an end event: true when it pays a video.
    bool TakeReward(const char* event);
};

}  // namespace pellix
