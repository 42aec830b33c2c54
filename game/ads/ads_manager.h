#pragma once
/// The one entry point through which the game asks for adverts: rewarded
/// videos, interstitials and the banner. It owns the ad adapter, holds game
/// time and pauses game audio while an advert runs, resets both interstitial
/// pacing clocks whenever an advert is handed to the SDK, and answers every
/// accepted request through its callback exactly once.
///
/// Main thread only, but for the rewarded-video availability, which the SDK
/// may report from any thread.

#include <atomic>
#include <functional>
#include <string>

#include "engine/routine.h"
#include "game/core/ads_types.h"
#include "game/ads/base_adapter_config.h"
#include "game/core/scene_singleton.h"
#include "platform/sdk_event.h"

namespace pellix {

class IronSourceAdapter;

class AdsManager : public SceneSingleton<AdsManager> {
public:
    static const char* TypeName() { return "AdsManager"; }
    using AdResult = std::function<void(bool)>;

    /// Seconds of real time the loading overlay covers the screen before an interstitial.
    static constexpr float kInterstitialLoadingSeconds = 0.75f;

    // ---- Scene data ------------------------------------------------------------
    IronSourceAdapterConfig _Config;
    BannerPosition _DefaultBannerPosition = BannerPosition::Bottom;
    virtual const IronSourceAdapterConfig* CurrentConfig() const { return &_Config; }

    /// Told true when a loaded banner is displayed, false when it is hidden.
    static inline std::function<void(bool)> EventOnBannerAdsChanged;

    /// `Init`, then the automatic loading of all three kinds.
    void InitInit();
    /// Makes the adapter once (a child object "AdsAdapter"); needs an installed SDK agent.
    void Init();

    /// Holds time and audio, then hands a rewarded video to the adapter. With
    /// none available the game resumes and `callback` is never called.
    void ShowRewardVideo(AdResult callback, const std::string& reason);
    /// Refused at once (`callback(false)`) after an advert that has not yet
    /// returned to the foreground, or with no interstitial ready; otherwise
    /// shows the loading overlay for `kInterstitialLoadingSeconds` and then
    /// the advert. `showLoading` has no effect.
    void ShowInterstitial(AdResult callback, const std::string& reason, bool showLoading);
    /// Hands the interstitial to the adapter at once.
    void ShowInterstitial01(AdResult callback, const std::string& reason, bool showLoading);

    bool IsInterstitialAvailabie();
    bool IsRewardAvailable() const;
    bool IsRewardShowing() const;
    void ShowBanner();
    void HideBanner();
    /// Unpauses game audio and lets time run unless a pop-up holds it.
    static void ResumeGame();

    IronSourceAdapter* Adapter() const { return _Adapter; }
    /// The adapter is going away: nothing may reach it after this.
    void ForgetAdapter(const IronSourceAdapter* adapter) {
        if (_Adapter == adapter) _Adapter = nullptr;
    }
    bool Inited() const { return mInited; }
    /// The loading overlay's wait before an interstitial is running.
    bool InterstitialPending() const { return pendingInterstitial_ != 0; }

    void Awake() override;
    void OnDestroy() override;
    ~AdsManager() override;

private:
    engine::Routine DelayedInterstitial(AdResult callback, std::string reason);
    void StopListening();
    void ResumeUnlessShowing();

    IronSourceAdapter* _Adapter = nullptr;
    std::atomic<bool> isRewardedVideoAvailable{false};
    bool mInited = false;
    platform::SdkEvent<bool>::Id rewardListener_ = 0;
    engine::RoutineId pendingInterstitial_ = 0;
};

}  // namespace pellix
