#pragma once
/// The contract between the ads facade and one ad network, and the automatic
/// loading that keeps adverts ready without being asked: one routine per kind
/// polls availability and load state and asks for a new advert when none is
/// ready. Every wait of those routines is game time, so they stand still while
/// a pop-up or an advert freezes play. The base answers "nothing available,
/// nothing loading"; a concrete adapter supplies the network calls.
///
/// Main thread only, except `InternalEventOnRewardAdsChanged`, which the
/// network may raise from any thread.

#include <array>
#include <functional>
#include <string>

#include "engine/object.h"
#include "engine/routine.h"
#include "game/core/ads_types.h"
#include "game/ads/base_adapter_config.h"
#include "platform/sdk_event.h"

namespace pellix {

class BaseAdsAdapter : public engine::Component {
public:
    /// True when the advert ran to its end (a rewarded video: the reward was earned).
    using AdResult = std::function<void(bool)>;

    /// Seconds of game time.
    static constexpr float kLongWait = 6;
    static constexpr float kShortWait = 2;

    /// The new rewarded-video availability; raised by the concrete adapter on
    /// whichever thread the network reports it.
    static platform::SdkEvent<bool>& InternalEventOnRewardAdsChanged();

    ~BaseAdsAdapter() override;

    virtual void Init(const BaseAdapterConfig* config);
    /// Switches the loading routine of each kind, indexed by `AdsType`.
    virtual void StartAdsThread(std::array<bool, 3> status);
    virtual void SetBannerPosition(BannerPosition position) { mBannerPosition = position; }
    virtual void ShowAdsBanner() { mBannerVisibility = true; }
    virtual void HideAdsBanner() { mBannerVisibility = false; }
    /// True when the network took the advert; from then on the adapter owns
    /// `callback` and calls it exactly once.
    virtual bool ShowAdsInterstitial(AdResult callback, const std::string& reason);
    virtual bool ShowAdsReward(AdResult callback, const std::string& reason);
    virtual bool IsInterstitialAvailable() { return false; }
    virtual AdsLoadState InterstitialLoadState() { return AdsLoadState::Idle; }
    virtual bool IsRewardedVideoAvailable() { return false; }
    virtual AdsLoadState RewardedVideoLoadState() { return AdsLoadState::Idle; }
    virtual void ResetRewardReason() { mRewardReason.clear(); }
    virtual void ResetIntersReason() { mIntersReason.clear(); }
    virtual void AdsRequestCallback(AdsType, bool) {}
    /// The loading routine of one kind; not started.
    virtual engine::Routine CRAutoRequestThread(AdsType type);
    virtual void RequestBannerAds() {}
    virtual void RequestInterstitialAds() {}
    virtual void RequestRewardAds() {}

    bool MBannerVisibility() const { return mBannerVisibility; }
    void SetMBannerVisibility(bool v) { mBannerVisibility = v; }
    bool RewardedVideoShowing() const { return mRewardedVideoShowing; }
    bool InterstitialShowing() const { return mInterstitialShowing; }
    /// An advert was handed to the network and has not closed or failed yet.
    bool AdvertInProgress() const {
        return mInterstitialEndCallback || mVideoRewardCallback || mInterstitialShowing || mRewardedVideoShowing;
    }
    bool Inited() const { return mInited; }
    BannerPosition bannerPosition() const { return mBannerPosition; }
    bool AdsEnabled(AdsType t) const { return mAdsEnable[static_cast<size_t>(t)]; }
    bool AdsThreadRunning(AdsType t) const;

protected:
    bool mInited = false;
    const BaseAdapterConfig* mConfig = nullptr;
    BannerPosition mBannerPosition = BannerPosition::Bottom;
    std::array<bool, 3> mAdsEnable{};
    std::array<engine::RoutineId, 3> mAdsThreadHolder{};
    bool mBannerVisibility = false;
    AdResult mVideoRewardCallback;
    AdResult mInterstitialEndCallback;
    std::string mIntersReason;
    std::string mRewardReason;
    bool mInterstitialShowing = false;
    bool mRewardedVideoShowing = false;
};

}  // namespace pellix
