/*
 * Runs one polling routine per kind of advert and keeps the default state that a concrete adapter
 * builds on. StartAdsThread turns the wanted on/off flags into started or stopped routines, and
 * each routine then loops over the virtual availability, load-state and request calls, so the
 * overrides decide what is really loaded. Init has to come first, because no routine starts
 * without a config.
 */
#include "game/ads/base_ads_adapter.h"

#include "engine/log.h"

namespace pellix {

using engine::Clock;
using engine::WaitForSeconds;

// Built on first use, so subscribers and the raising adapter share one event whatever order they
// start in.
platform::SdkEvent<bool>& BaseAdsAdapter::InternalEventOnRewardAdsChanged() {
    static platform::SdkEvent<bool> e;
    return e;
}

// The routines run on this object's members, so they are stopped before those members go.
BaseAdsAdapter::~BaseAdsAdapter() {
    for (engine::RoutineId& id : mAdsThreadHolder) {
        if (id) engine::Routines().Stop(id);
        id = 0;
    }
}

void BaseAdsAdapter::Init(const BaseAdapterConfig* config) {
    mConfig = config;
    mInited = true;
}

bool BaseAdsAdapter::AdsThreadRunning(AdsType t) const {
    engine::RoutineId id = mAdsThreadHolder[static_cast<size_t>(t)];
    return id && engine::Routines().IsRunning(id);
}

// Acts only on flags that changed, so repeating a status neither starts a second routine nor
// restarts the first delay. From all false, {true, true, false} starts 0 and 1; {true, false,
// false} after that stops only 1.
void BaseAdsAdapter::StartAdsThread(std::array<bool, 3> status) {
    if (!mConfig) return;
    for (size_t i = 0; i < 3; ++i) {
        if (status[i] == mAdsEnable[i]) continue;
        // Set before the start, because the routine ends as soon as a pass finds its flag false.
        mAdsEnable[i] = status[i];
        if (status[i]) {
            mAdsThreadHolder[i] = engine::Routines().Start(CRAutoRequestThread(static_cast<AdsType>(i)), this);
        } else if (mAdsThreadHolder[i]) {
            engine::Routines().Stop(mAdsThreadHolder[i]);
            mAdsThreadHolder[i] = 0;
        }
    }
}

bool BaseAdsAdapter::ShowAdsInterstitial(AdResult callback, const std::string& reason) {
    mInterstitialEndCallback = std::move(callback);
    mIntersReason = reason;
    return false;
}

bool BaseAdsAdapter::ShowAdsReward(AdResult callback, const std::string& reason) {
    mRewardReason = reason;
    mVideoRewardCallback = std::move(callback);
    return false;
}

engine::Routine BaseAdsAdapter::CRAutoRequestThread(AdsType type) {
    const WaitForSeconds longWait{kLongWait, Clock::Game};
    const WaitForSeconds shortWait{kShortWait, Clock::Game};
    const auto index = static_cast<size_t>(type);
    if (type == AdsType::Banner || type == AdsType::Interstitial) {
        float first = (mConfig ? mConfig->AdsFirstDelayTime : 10.0f) + 2.0f * static_cast<float>(index);
        co_await WaitForSeconds{first, Clock::Game};
    }
    while (true) {
        if (!mAdsEnable[index]) co_return;
        // Records whether this pass has already waited. A pass that never suspended must wait at
        // the bottom, or the loop would spin and block the main thread. The banner leaves it
        // false, so its passes are 6 + 2 = 8 s apart.
        bool guarantee_sleep = false;
        switch (type) {
            case AdsType::Banner:
                RequestBannerAds();
                co_await longWait;
                break;
            case AdsType::Interstitial:
                while (mInterstitialShowing) {
                    guarantee_sleep = true;
                    co_await shortWait;
                }
                while (IsInterstitialAvailable()) {
                    guarantee_sleep = true;
                    co_await shortWait;
                }
                RequestInterstitialAds();
                while (InterstitialLoadState() == AdsLoadState::Downloading) {
                    guarantee_sleep = true;
                    co_await shortWait;
                }
                if (InterstitialLoadState() == AdsLoadState::Error) {
                    guarantee_sleep = true;
                    co_await longWait;
                }
                break;
            case AdsType::RewardedVideo:
                // Unlike the interstitial, this branch never counts as having
                // waited: every pass ends with a further short wait.
                while (mRewardedVideoShowing) co_await shortWait;
                while (IsRewardedVideoAvailable()) co_await shortWait;
                RequestRewardAds();
                while (RewardedVideoLoadState() == AdsLoadState::Downloading) co_await shortWait;
                if (RewardedVideoLoadState() == AdsLoadState::Error) co_await longWait;
                break;
            default:
                engine::Log::Error(std::string("Missing request function for ads type ") + ToString(type));
                break;
        }
        if (!guarantee_sleep) co_await shortWait;
    }
}

}  // namespace pellix
