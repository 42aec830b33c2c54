/*
 * Passes requests for rewarded videos, interstitials and banners to one adapter, and holds sound
 * and game time around the full-screen ones. Init must run first: until it creates the adapter,
 * requests are refused or do nothing. An interstitial first waits behind a loading overlay in a
 * coroutine, while a rewarded video goes straight to the adapter. An accepted advert leaves the
 * hold in place until ResumeGame lifts it.
 */
#include "game/ads/ads_manager.h"

#include "engine/log.h"
#include "game/ads/game_time_hold.h"
#include "game/ads/ironsource_adapter.h"
#include "game/ads/loading_overlay.h"
#include "game/audio_ui/audio_system.h"
#include "game/board/game_manager.h"
#include "game/core/game_event_log.h"
#include "platform/iron_source.h"

namespace pellix {

namespace {

void HoldGame() {
    AudioSystem::PauseSound();
    GameTimeHold::Set(TimeHolder::Advert, true);
}

/// Both pacing clocks start again: an advert has just been handed to the SDK.
void ResetPacing() {
    if (GameManager* gm = GameManager::IsInstanceValid() ? GameManager::instance() : nullptr)
        gm->ResetInterTimeCounter();
}

}  // namespace

void AdsManager::Awake() { gameObject().DontDestroyOnLoad(); }

void AdsManager::StopListening() {
    // The listener captures this, so it must be gone before the object is. Zero marks none
    // registered, which lets both OnDestroy and the destructor call here.
    if (rewardListener_) BaseAdsAdapter::InternalEventOnRewardAdsChanged().Remove(rewardListener_);
    rewardListener_ = 0;
}

void AdsManager::OnDestroy() { StopListening(); }
AdsManager::~AdsManager() { StopListening(); }

void AdsManager::InitInit() {
    Init();
    if (_Adapter) _Adapter->StartAdsThread({true, true, true});
}

void AdsManager::Init() {
    engine::Log::Warning("Init");
    if (mInited) return;
    // Set before the SDK check, so a launch without an SDK logs its error once and later calls do
    // not try again.
    mInited = true;
    if (!platform::IronSource::Agent()) {
        engine::Log::Error("AdsManager: no ads SDK is installed; adverts are off");
        return;
    }
    engine::GameObject* o = gameObject().world().CreateObject("AdsAdapter", &transform());
    _Adapter = o->AddComponent<IronSourceAdapter>();
    _Adapter->Init(CurrentConfig());
    _Adapter->SetBannerPosition(_DefaultBannerPosition);
    // The release store pairs with the acquire load in IsRewardAvailable, so the flag may be
    // written and read on different threads.
    rewardListener_ = BaseAdsAdapter::InternalEventOnRewardAdsChanged().Add(
        [this](bool available) { isRewardedVideoAvailable.store(available, std::memory_order_release); });
}

void AdsManager::ResumeUnlessShowing() {
    // A refused request must not let time run behind an advert still on screen.
    if (_Adapter && _Adapter->AdvertInProgress()) return;
    ResumeGame();
}

void AdsManager::ShowRewardVideo(AdResult callback, const std::string& reason) {
    HoldGame();
    if (_Adapter && _Adapter->ShowAdsReward(std::move(callback), reason)) {
        ResetPacing();
        return;
    }
    ResumeUnlessShowing();
}

void AdsManager::ShowInterstitial(AdResult callback, const std::string& reason, bool) {
    // While sessionFlag is false, a request is refused even if an advert is ready; that refusal
    // sets the flag, so the next one depends on availability alone.
    if (!GameEventLog::sessionFlag || !IsInterstitialAvailabie()) {
        GameEventLog::sessionFlag = true;
        if (callback) callback(false);
        ResumeUnlessShowing();
        return;
    }
    // One overlay at a time: a request during the wait is refused like one
    // during an advert, not stacked behind it.
    if (pendingInterstitial_) {
        if (callback) callback(false);
        return;
    }
    LoadingOverlay::instance()->Show("LOADING...");
    pendingInterstitial_ = engine::Routines().Start(DelayedInterstitial(std::move(callback), reason), this);
}

// Callback and reason are taken by value because the coroutine outlives the caller's references.
engine::Routine AdsManager::DelayedInterstitial(AdResult callback, std::string reason) {
    co_await engine::WaitForSeconds{kInterstitialLoadingSeconds, engine::Clock::Real};
    // Cleared before the hand-over, so a request made from the callback is not refused as still
    // pending.
    pendingInterstitial_ = 0;
    LoadingOverlay::instance()->InstantHide();
    ShowInterstitial01(std::move(callback), reason, false);
}

void AdsManager::ShowInterstitial01(AdResult callback, const std::string& reason, bool) {
    // Held before the hand-over, so that nothing runs between the two.
    HoldGame();
    // The callback is passed without a move, so it can still be called with false if the adapter
    // refuses.
    if (_Adapter && _Adapter->ShowAdsInterstitial(callback, reason)) {
        ResetPacing();
        return;
    }
    if (callback) callback(false);
    ResumeGame();
}

bool AdsManager::IsInterstitialAvailabie() { return _Adapter && _Adapter->IsInterstitialAvailable(); }

bool AdsManager::IsRewardAvailable() const {
    return _Adapter && isRewardedVideoAvailable.load(std::memory_order_acquire);
}

bool AdsManager::IsRewardShowing() const { return _Adapter && _Adapter->RewardedVideoShowing(); }

void AdsManager::ShowBanner() {
    if (_Adapter) _Adapter->ShowAdsBanner();
}

void AdsManager::HideBanner() {
    if (_Adapter) _Adapter->HideAdsBanner();
}

void AdsManager::ResumeGame() {
    AudioSystem::ResumeSound();
    GameTimeHold::Set(TimeHolder::Advert, false);
}

}  // namespace pellix
