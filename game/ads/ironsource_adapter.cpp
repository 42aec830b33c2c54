/*
 * Drives the ads SDK for the facade and answers adverts through stored callbacks. Init subscribes
 * to the SDK's events, and their queued work updates the load states and showing flags that the
 * base's loading routines poll. A show call stores the callback before the SDK gets the advert;
 * the close or show-failed work moves it out before calling it, so a repeated event finds nothing
 * to call. A rewarded video that closes unpaid moves its callback to a second slot, which
 * PayLateReward or EndLateRewardWait empties.
 */
#include "game/ads/ironsource_adapter.h"

#include <string_view>

#include "engine/log.h"
#include "engine/time.h"
#include "game/ads/ads_manager.h"
#include "game/ads/main_thread_dispatcher.h"
#include "game/core/services.h"
#include "game/core/game_event_log.h"

namespace pellix {

using platform::AdError;
using platform::AdPlacement;

namespace {
const char* TrueFalse(bool b) { return b ? "True" : "False"; }
}  // namespace

// Event arguments are dropped; only the fact of the event reaches `work`. The weak copy is tested
// when the queued work runs, on the same thread that resets `alive_`, so the adapter cannot go
// between the test and the call.
template <typename... A>
void IronSourceAdapter::Repost(platform::SdkEvent<A...>& event, void (IronSourceAdapter::*work)()) {
    std::weak_ptr<int> alive = alive_;
    auto id = event.Add([this, alive, work](A...) {
        MainThreadDispatcher::Enqueue([this, alive, work] {
            if (!alive.expired()) (this->*work)();
        });
    });
    // Holds the event by reference: it lives inside the agent, which `agent_` keeps alive until
    // the removals have run.
    unsubscribe_.push_back([&event, id] { event.Remove(id); });
}

void IronSourceAdapter::Init(const BaseAdapterConfig* config) {
    agent_ = platform::IronSource::Shared();
    // Leaving here keeps `mConfig` null and `mInited` false, so StartAdsThread starts no routine,
    // and the request and show calls find no agent and do nothing with the SDK.
    if (!agent_) {
        engine::Log::Error("IronSource: no SDK agent installed");
        return;
    }
    engine::Log::Info("IronSource version : " + agent_->pluginVersion());
    // Null when `config` is of another type, which is why the init call tests it before reading
    // the platform settings.
    Config = dynamic_cast<const IronSourceAdapterConfig*>(config);
    mConfig = config;
    agent_->init(Config ? Config->Platform().AppId : std::string(),
                 {platform::AdUnit::RewardedVideo, platform::AdUnit::Interstitial, platform::AdUnit::Banner});

    platform::IronSourceEvents& e = agent_->events;
    using S = IronSourceAdapter;
    Repost(e.onRewardedVideoAdOpenedEvent, &S::RewardedVideoAdOpenedEvent);
    Repost(e.onRewardedVideoAdClosedEvent, &S::RewardedVideoAdClosedEvent);
    {
        auto id = e.onRewardedVideoAvailabilityChangedEvent.Add([this](bool available) {
            // Removal waits for this call, so the adapter is alive throughout.
            RewardedVideoAvailabilityChangedEvent(available);
        });
        unsubscribe_.push_back([&e, id] { e.onRewardedVideoAvailabilityChangedEvent.Remove(id); });
    }
    Repost(e.onRewardedVideoAdStartedEvent, &S::RewardedVideoAdStartedEvent);
    Repost(e.onRewardedVideoAdEndedEvent, &S::RewardedVideoAdEndedEvent);
    Repost(e.onRewardedVideoAdRewardedEvent, &S::RewardedVideoAdRewardedEvent);
    Repost(e.onRewardedVideoAdShowFailedEvent, &S::RewardedVideoAdShowFailedEvent);
    Repost(e.onRewardedVideoAdClickedEvent, &S::RewardedVideoAdClickedEvent);
    Repost(e.onInterstitialAdReadyEvent, &S::InterstitialAdLoadSuccessEvent);
    Repost(e.onInterstitialAdLoadFailedEvent, &S::InterstitialAdLoadFailedEvent);
    Repost(e.onInterstitialAdShowSucceededEvent, &S::InterstitialAdShowSucceededEvent);
    Repost(e.onInterstitialAdShowFailedEvent, &S::InterstitialAdShowFailedEvent);
    Repost(e.onInterstitialAdClickedEvent, &S::InterstitialAdClickedEvent);
    Repost(e.onInterstitialAdOpenedEvent, &S::InterstitialAdOpenedEvent);
    Repost(e.onInterstitialAdClosedEvent, &S::InterstitialAdClosedEvent);
    Repost(e.onBannerAdLoadedEvent, &S::BannerAdLoadedEvent);
    Repost(e.onBannerAdLoadFailedEvent, &S::BannerAdLoadFailedEvent);
    Repost(e.onBannerAdClickedEvent, &S::BannerAdClickedEvent);
    Repost(e.onBannerAdScreenPresentedEvent, &S::BannerAdScreenPresentedEvent);
    Repost(e.onBannerAdScreenDismissedEvent, &S::BannerAdScreenDismissedEvent);
    Repost(e.onBannerAdLeftApplicationEvent, &S::BannerAdLeftApplicationEvent);

    agent_->shouldTrackNetworkState(true);
    mInited = true;
}

// Handlers go first so that no new work is queued, then the token expires so that work already
// queued does nothing. OnDestroy and the destructor both call this; the second call finds an empty
// list.
void IronSourceAdapter::Unsubscribe() {
    for (auto& u : unsubscribe_) u();
    unsubscribe_.clear();
    alive_.reset();
}

void IronSourceAdapter::OnDestroy() {
    // The manager, and the screens asking it about the banner every frame,
    // must not reach an adapter that is gone.
    if (AdsManager* ads = AdsManager::instance()) ads->ForgetAdapter(this);
    Unsubscribe();
    // Ends the loading routines and also the late-reward wait, which holds a bare pointer to this
    // adapter.
    engine::Routines().StopAll(this);
}

IronSourceAdapter::~IronSourceAdapter() { Unsubscribe(); }

void IronSourceAdapter::StartAdsThread(std::array<bool, 3> status) {
    BaseAdsAdapter::StartAdsThread(status);
    // The SDK loads rewarded videos by itself: that routine ends at its next pass.
    mAdsEnable[static_cast<size_t>(AdsType::RewardedVideo)] = false;
}

bool IronSourceAdapter::IsInterstitialAvailable() { return agent_ && agent_->isInterstitialReady(); }

bool IronSourceAdapter::IsRewardedVideoAvailable() { return agent_ && agent_->isRewardedVideoAvailable(); }

void IronSourceAdapter::SetBannerPosition(BannerPosition position) {
    mBannerPosition = position;
    RequestBannerAds();
}

void IronSourceAdapter::RequestBannerAds() {
    if (!agent_) return;
    // Loads only from Idle or Error, so the banner routine's repeated requests neither start a
    // second load nor replace a loaded banner, while a failed load is tried again on a later pass.
    if (mBannerLoadState != AdsLoadState::Idle && mBannerLoadState != AdsLoadState::Error) return;
    agent_->loadBanner(IsTopBanner(mBannerPosition) ? platform::BannerEdge::Top : platform::BannerEdge::Bottom);
    // Setting this after the call cannot overwrite a result: even a load event raised inside
    // loadBanner is queued and handled at a later drain.
    mBannerLoadState = AdsLoadState::Downloading;
}

void IronSourceAdapter::RequestInterstitialAds() {
    if (!agent_) return;
    if (agent_->isInterstitialReady() || mInterstitialLoadState == AdsLoadState::Downloading) return;
    mInterstitialLoadState = AdsLoadState::Downloading;
    agent_->loadInterstitial();
}

bool IronSourceAdapter::ShowAdsInterstitial(AdResult callback, const std::string& reason) {
    // On refusal the callback is neither stored nor called, so answering it stays with the caller.
    if (!agent_ || !agent_->isInterstitialReady()) {
        AdsManager::ResumeGame();
        return false;
    }
    // Stored before the SDK call so the closing work can find it. It also makes AdvertInProgress
    // true at once, before the opened event sets the showing flag.
    mInterstitialEndCallback = std::move(callback);
    mIntersReason = reason;
    agent_->showInterstitial();
    GameEventLog::sessionFlag = false;
    return true;
}

bool IronSourceAdapter::ShowAdsReward(AdResult callback, const std::string& reason) {
    // A refusal leaves an earlier video's late wait running and, unlike the interstitial's, does
    // not resume the game here.
    if (!agent_ || !agent_->isRewardedVideoAvailable()) return false;
    // A video still waiting for a late reward is settled first: one answer each.
    if (lateRewardCallback_) EndLateRewardWait();
    mRewardReason = reason;
    mVideoRewardCallback = std::move(callback);
    agent_->showRewardedVideo();
    GameEventLog::sessionFlag = false;
    return true;
}

void IronSourceAdapter::ShowAdsBanner() {
    mBannerVisibility = true;
    if (agent_) agent_->displayBanner();
    // Listeners hear of a banner only once it is loaded. If it is still loading,
    // BannerAdLoadedEvent calls this method again when the load completes.
    if (mBannerLoadState == AdsLoadState::Loaded && AdsManager::EventOnBannerAdsChanged)
        AdsManager::EventOnBannerAdsChanged(true);
}

void IronSourceAdapter::HideAdsBanner() {
    mBannerVisibility = false;
    if (agent_) agent_->hideBanner();
    if (AdsManager::EventOnBannerAdsChanged) AdsManager::EventOnBannerAdsChanged(false);
}

void IronSourceAdapter::OnApplicationPause(bool paused) {
    if (agent_) agent_->onApplicationPause(paused);
}

// ---- Rewarded video ----------------------------------------------------------------

void IronSourceAdapter::RewardedVideoAdOpenedEvent() {
    Services::Get().TrackAdsShow(AdsType::RewardedVideo);
    mHaveRewarded = false;
    videoEnded_ = false;
    // Set for a video too, so the interstitial loading routine waits while the video is on screen.
    mInterstitialShowing = true;
    mRewardedVideoShowing = true;
}

void IronSourceAdapter::RewardedVideoAdClosedEvent() {
    AdsManager::ResumeGame();
    if (mVideoRewardCallback) {
        AdResult callback = std::move(mVideoRewardCallback);
        // A moved-from std::function has no guaranteed state, so it is emptied by hand;
        // AdvertInProgress and TakeReward both test it. Doing so before the call also lets the
        // callback ask for another video.
        mVideoRewardCallback = nullptr;
        if (mHaveRewarded) {
            Services::Get().TrackAdsComplete(AdsType::RewardedVideo, mRewardReason);
            callback(true);
        } else {
            // Wait a moment for a reward that comes after the close.
            if (lateRewardCallback_) EndLateRewardWait();
            lateRewardCallback_ = std::move(callback);
            lateRewardReason_ = mRewardReason;
            // The adapter is passed as a parameter, not captured: a coroutine copies its
            // parameters into its own frame, while captures would die with the temporary lambda. A
            // close at 100.0 s reports false on the first frame at or after 101.0 s; the 1e-6
            // absorbs rounding.
            lateRewardWait_ = engine::Routines().Start(
                [](IronSourceAdapter* self) -> engine::Routine {
                    // Counted from the close: a wait started inside a frame
                    // would be charged that whole frame, one short of the grace.
                    const double until = engine::Time::realtimeSinceStartup() + kLateRewardGrace;
                    while (engine::Time::realtimeSinceStartup() < until - 1e-6) co_await engine::NextFrame{};
                    // Cleared first so that EndLateRewardWait does not try to stop the routine it
                    // is being called from.
                    self->lateRewardWait_ = 0;
                    self->EndLateRewardWait();
                }(this),
                this);
        }
    }
    mHaveRewarded = false;
    videoEnded_ = false;
    mInterstitialShowing = false;
    mRewardedVideoShowing = false;
    engine::Log::Warning("RewardedVideoAdClosedEvent");
}

// Gives the waiting video its false answer, either when the grace runs out or when another video
// needs the slot.
void IronSourceAdapter::EndLateRewardWait() {
    if (lateRewardWait_) engine::Routines().Stop(lateRewardWait_);
    lateRewardWait_ = 0;
    AdResult callback = std::move(lateRewardCallback_);
    lateRewardCallback_ = nullptr;
    if (!callback) return;
    // Set before the callback, which may itself start the next video; TakeReward then knows that
    // an early reward may belong to this one.
    staleRewardOwed_ = true;
    callback(false);
}

// Does nothing unless a closed video is waiting. For a video still on screen the earned flag
// simply stays set until the close handler pays it.
void IronSourceAdapter::PayLateReward() {
    if (!lateRewardCallback_) return;
    if (lateRewardWait_) engine::Routines().Stop(lateRewardWait_);
    lateRewardWait_ = 0;
    AdResult callback = std::move(lateRewardCallback_);
    lateRewardCallback_ = nullptr;
    // Not kept: this video has been paid, and the next one's opening clears it anyway.
    mHaveRewarded = false;
    Services::Get().TrackAdsComplete(AdsType::RewardedVideo, lateRewardReason_);
    callback(true);
}

void IronSourceAdapter::RewardedVideoAvailabilityChangedEvent(bool available) {
    engine::Log::Warning(std::string("RewardedVideoAvailabilityChangedEvent ") + TrueFalse(available));
    InternalEventOnRewardAdsChanged().Raise(available);
}

// A waiting closed video takes the event first. Otherwise the video on screen takes it if this is
// its end, its end was already seen, or no earlier reward is owed. Example: A was answered false
// and B is showing. A reward before B's end is refused and clears the debt, so the next reward
// pays B.
bool IronSourceAdapter::TakeReward(const char* event) {
    if (lateRewardCallback_) {
        staleRewardOwed_ = false;
        return true;
    }
    bool ended = std::string_view(event) == "ended";
    if (mRewardedVideoShowing && mVideoRewardCallback && (ended || videoEnded_ || !staleRewardOwed_)) {
        // Remembered so that the reward following this end is accepted even while an earlier
        // video's reward is still owed.
        if (ended) videoEnded_ = true;
        return true;
    }
    engine::Log::Warning(std::string("a rewarded video's ") + event +
                         " came after its video was answered; it pays nothing");
    staleRewardOwed_ = false;
    return false;
}

// Reaching the end earns the reward just as the reward event does. On screen, both only set the
// same flag, so the close pays once; after the close, the first to arrive pays and the second
// finds no waiting callback.
void IronSourceAdapter::RewardedVideoAdEndedEvent() {
    if (!TakeReward("ended")) return;
    mHaveRewarded = true;
    PayLateReward();
}

void IronSourceAdapter::RewardedVideoAdRewardedEvent() {
    engine::Log::Warning("RewardedVideoAdRewardedEvent");
    if (!TakeReward("reward")) return;
    mHaveRewarded = true;
    PayLateReward();
}

// A video that could not be shown is answered false at once, with no wait for a late reward.
void IronSourceAdapter::RewardedVideoAdShowFailedEvent() {
    AdsManager::ResumeGame();
    AdResult callback = std::move(mVideoRewardCallback);
    mVideoRewardCallback = nullptr;
    if (callback) callback(false);
    mHaveRewarded = false;
    videoEnded_ = false;
    mInterstitialShowing = false;
    mRewardedVideoShowing = false;
}

void IronSourceAdapter::RewardedVideoAdClickedEvent() { Services::Get().TrackAdsClick(AdsType::RewardedVideo); }

// ---- Interstitial ------------------------------------------------------------------

void IronSourceAdapter::InterstitialAdLoadSuccessEvent() { mInterstitialLoadState = AdsLoadState::Loaded; }

// Error sends the loading routine into its long wait of 6 s; the next request is then allowed,
// since only Downloading or a ready advert blocks it.
void IronSourceAdapter::InterstitialAdLoadFailedEvent() { mInterstitialLoadState = AdsLoadState::Error; }

void IronSourceAdapter::InterstitialAdShowSucceededEvent() { Services::Get().TrackAdsShow(AdsType::Interstitial); }

void IronSourceAdapter::InterstitialAdShowFailedEvent() {
    AdResult callback = std::move(mInterstitialEndCallback);
    mInterstitialEndCallback = nullptr;
    if (callback) callback(false);
    AdsManager::ResumeGame();
    mInterstitialShowing = false;
}

void IronSourceAdapter::InterstitialAdClickedEvent() { Services::Get().TrackAdsClick(AdsType::Interstitial); }

void IronSourceAdapter::InterstitialAdOpenedEvent() { mInterstitialShowing = true; }

// An interstitial has no reward to earn, so closing it counts as completion and reports true.
// Completion is tracked only when a callback was still stored, which keeps a repeated close from
// counting twice.
void IronSourceAdapter::InterstitialAdClosedEvent() {
    AdResult callback = std::move(mInterstitialEndCallback);
    mInterstitialEndCallback = nullptr;
    if (callback) {
        callback(true);
        Services::Get().TrackAdsComplete(AdsType::Interstitial, mIntersReason);
    }
    mInterstitialShowing = false;
    mInterstitialLoadState = AdsLoadState::Idle;
    AdsManager::ResumeGame();
}

// ---- Banner ------------------------------------------------------------------------

void IronSourceAdapter::BannerAdLoadedEvent() {
    Services::Get().TrackAdsShow(AdsType::Banner);
    engine::Log::Info("BannerAdLoadedEvent");
    mBannerLoadState = AdsLoadState::Loaded;
    engine::Log::Info(std::string("mBannerVisibility:") + TrueFalse(mBannerVisibility));
    engine::Log::Info("BannerAdLoadedEvent1");
    // Runs after the state became Loaded, because ShowAdsBanner tells its listeners only in that
    // state. A banner hidden while it was loading is not displayed here.
    if (mBannerVisibility) {
        engine::Log::Info("BannerAdLoadedEvent2");
        ShowAdsBanner();
    }
}

void IronSourceAdapter::BannerAdLoadFailedEvent() { mBannerLoadState = AdsLoadState::Error; }

void IronSourceAdapter::BannerAdClickedEvent() {
    GameEventLog::sessionFlag = true;
    Services::Get().TrackAdsClick(AdsType::Banner);
}

}  // namespace pellix
