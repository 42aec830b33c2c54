#pragma once
// The real game with its advert services over an ads SDK agent that the test
// drives by hand: it answers what the test sets and raises the events the
// test raises, on whatever thread the test raises them.

#include <atomic>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "board_fixture.h"
#include "game/ads/ads_manager.h"
#include "game/ads/ironsource_adapter.h"
#include "game/core/game_event_log.h"
#include "game/services/game_services.h"
#include "platform/iron_source.h"

namespace pellix::testing {

class FakeAdsAgent : public platform::IronSourceAgent {
public:
    std::atomic<bool> interstitialReady{false};
    std::atomic<bool> rewardedAvailable{false};
    int bannerLoads = 0, bannerDisplays = 0, bannerHides = 0;
    int interstitialLoads = 0, interstitialShows = 0, rewardedShows = 0;

    std::string pluginVersion() const override { return "test"; }
    void init(const std::string&, const std::vector<platform::AdUnit>&) override {}
    void shouldTrackNetworkState(bool) override {}
    bool isInterstitialReady() override { return interstitialReady; }
    bool isRewardedVideoAvailable() override { return rewardedAvailable; }
    void loadBanner(platform::BannerEdge) override { ++bannerLoads; }
    void displayBanner() override { ++bannerDisplays; }
    void hideBanner() override { ++bannerHides; }
    void loadInterstitial() override { ++interstitialLoads; }
    void showInterstitial() override { ++interstitialShows; }
    void showRewardedVideo() override { ++rewardedShows; }
    void onApplicationPause(bool) override {}
};

/// The game's services, with every analytics event kept.
class RecordingServices : public GameServices {
public:
    using GameServices::GameServices;
    std::vector<std::pair<std::string, EventParams>> events;
    void TrackEvent(const std::string& name, const EventParams& params) override {
        events.emplace_back(name, params);
    }
    int Count(const std::string& name) const {
        int n = 0;
        for (const auto& e : events) n += e.first == name;
        return n;
    }
};

class AdsTest : public GameTest {
protected:
    void SetUp() override {
        agent = std::make_shared<FakeAdsAgent>();
        GameTest::SetUp();
        BootWithAds();
    }
    void AfterBoot() override {
        ads = AdsManager::instance();
        adapter = ads->Adapter();
        services = dynamic_cast<RecordingServices*>(&Services::Get());
        StateManager::instance()->CloseAllNow();
    }
    void TearDown() override {
        GameTest::TearDown();
        Services::Reset();
    }
    /// Boots with the recording services over `agent`.
    void BootWithAds() {
        app_.reset();
        GameOptions o;
        o.headless = true;
        o.dataDir = dir_.string();
        auto a = agent;
        o.makeServices = [a] { return std::make_unique<RecordingServices>(a); };
        app_ = std::make_unique<GameApp>(o);
        gm = app_->board();
        AfterBoot();
    }
    /// A frame: what the SDK raised so far is handled.
    void Drain() { Frames(1); }

    /// Asks for a rewarded video and counts how it answers.
    struct Answers {
        int calls = 0;
        bool last = false;
    };
    std::shared_ptr<Answers> AskReward(const std::string& reason = "homeFreeCoin") {
        auto out = std::make_shared<Answers>();
        agent->rewardedAvailable = true;
        Services::Get().ShowRewardVideo(
            [out](bool ok) {
                ++out->calls;
                out->last = ok;
            },
            reason);
        return out;
    }

    std::shared_ptr<FakeAdsAgent> agent;
    AdsManager* ads = nullptr;
    IronSourceAdapter* adapter = nullptr;
    RecordingServices* services = nullptr;
};

}  // namespace pellix::testing
