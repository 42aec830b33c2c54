#pragma once
// Services whose answers a test sets one by one; an unset one answers as the
// game does with nothing behind it.

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <utility>
#include <vector>

#include "game/core/services.h"

namespace pellix::testing {

class FakeServices : public Services {
public:
    // Out of line with the event list, so that the tests that never read an
    // event need not compile the JSON library.
    FakeServices();
    ~FakeServices() override;

    std::function<void()> adsInit;
    int adsInitCalls = 0;
    std::function<void(AdResult, const std::string&)> showRewardVideo;
    std::function<bool()> isRewardAvailable;
    std::function<void(AdResult, const std::string&, bool)> showInterstitial;
    std::function<double()> timeBetween2IntersGameplay;
    std::function<double()> timeBetween2IntersGeneral;
    std::function<void(double)> postBestScore;
    std::function<void(int)> postHighestIndex;
    std::function<void()> showLeaderboardsUI;
    /// Every event sent, in order.
    std::vector<std::pair<std::string, EventParams>> events;

    void AdsInit() override {
        ++adsInitCalls;
        if (adsInit) adsInit();
    }
    void ShowRewardVideo(AdResult done, const std::string& reason) override {
        if (showRewardVideo) showRewardVideo(std::move(done), reason);
        else Services::ShowRewardVideo(std::move(done), reason);
    }
    bool IsRewardAvailable() override {
        return isRewardAvailable ? isRewardAvailable() : Services::IsRewardAvailable();
    }
    void ShowInterstitial(AdResult done, const std::string& reason, bool showLoading) override {
        if (showInterstitial) showInterstitial(std::move(done), reason, showLoading);
        else Services::ShowInterstitial(std::move(done), reason, showLoading);
    }
    double TimeBetween2IntersGameplay() override {
        return timeBetween2IntersGameplay ? timeBetween2IntersGameplay()
                                          : Services::TimeBetween2IntersGameplay();
    }
    double TimeBetween2IntersGeneral() override {
        return timeBetween2IntersGeneral ? timeBetween2IntersGeneral()
                                         : Services::TimeBetween2IntersGeneral();
    }
    void TrackEvent(const std::string& name, const EventParams& params) override;
    void PostBestScore(double score) override {
        if (postBestScore) postBestScore(score);
    }
    void PostHighestIndex(int index) override {
        if (postHighestIndex) postHighestIndex(index);
    }
    void ShowLeaderboardsUI() override {
        if (showLeaderboardsUI) showLeaderboardsUI();
    }

    /// Installs a fresh one and hands it back; it lives until the next install.
    static FakeServices& Install();
};

}  // namespace pellix::testing
