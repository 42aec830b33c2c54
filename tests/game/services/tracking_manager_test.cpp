// Events through the one door reach both sinks with their parameters, in the
// order sent; Firebase only once it is ready; the limited channel nowhere.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "game/board/game_manager.h"
#include "game/core/build_config.h"
#include "game/screens/state_manager.h"
#include "game/services/game_services.h"
#include "platform/play_games.h"
#include "game/services/tracking_manager.h"
#include "platform/firebase.h"
#include "services_fixture.h"

namespace pellix::testing {
namespace {

using List = std::vector<nlohmann::json>;

// Sends events through Services and the TrackingManager and compares what reached the event log,
// sink by sink, with expected lists. E builds an expected event in the shape EventsOf returns,
// with an empty object where there are no parameters, so whole lists can be compared at once,
// order included. BootReady runs a frame before it settles, because the sinks start in that frame
// and the Firebase check then ends on a worker. Firebase also logs a login of its own, which
// Without takes out before a comparison.
nlohmann::json E(const std::string& name, nlohmann::json params = nlohmann::json::object()) {
    return {{"name", name}, {"params", std::move(params)}};
}

class TrackingTest : public ServicesTest {
protected:
    void BootReady() {
        Boot();
        Frames(1);  // the sinks start with the tracking component
        Settle();
    }
    // The list comes in by value, so the erasing leaves the caller's events as they were.
    static List Without(List events, const std::string& name) {
        std::erase_if(events, [&](const nlohmann::json& e) { return e["name"] == name; });
        return events;
    }
};

TEST_F(TrackingTest, GameEventsReachBothSinksInOrderWithTheirParameters) {
    BootReady();
    Services::Get().TrackEvent("continueWithCoin", {{"price", 200}});
    Services::Get().TrackEvent("first512");
    Services::Get().TrackEvent("mixed", {{"ratio", 0.5}, {"where", "Pause"}, {"flag", true}});
    // JSON objects compare by key, so the order inside the braces does not matter, while the order
    // of the events does. The flag, sent as a boolean, is expected here as the text "true".
    const List sent = {E("continueWithCoin", {{"price", 200}}), E("first512"),
                         E("mixed", {{"flag", "true"}, {"ratio", 0.5}, {"where", "Pause"}})};
    EXPECT_EQ(Without(EventsOf("firebase"), "login"), sent) << "Firebase sends other kinds as their text";
    // The kit's list differs from the Firebase one only in the flag, which stays a boolean.
    List vantor = sent;
    vantor[2]["params"]["flag"] = true;
    EXPECT_EQ(EventsOf("vantor"), vantor) << "the kit gets the parameters as they came";
    EXPECT_TRUE(Events().front()["params"].is_object());
    // The integer stays an integer on the Firebase side.
    EXPECT_TRUE(Without(EventsOf("firebase"), "login")[0]["params"]["price"].is_number_integer());
}

// From the board's own merge to both sinks, and its highest number to the leaderboard.
TEST_F(TrackingTest, ANewHighestNumberFromAMergeReachesBothSinksAndTheLeaderboard) {
    BootReady();
    // An open pop-up can freeze game time, and the two blocks need it running to merge.
    StateManager::instance()->CloseAllNow();
    Services::Get().ShowLeaderboardsUI();  // signs in, so the post is kept
    GameManager* gm = app_->board();
    // Two blocks of index 8, one above the other at heights 0.5 and 1.52, merge into one of index
    // 9: 512 + 512 = 1024.
    gm->RestoreBlock({1, 0.5f, 0}, {0, 0, 0}, 8);
    gm->RestoreBlock({1, 1.52f, 0}, {0, 0, 0}, 8);
    Frames(60);
    EXPECT_EQ(gm->HighestIndex(), 9);
    // The list holds exactly one event, so the sign-in and the closed pop-ups sent nothing to the
    // kit.
    EXPECT_EQ(EventsOf("vantor"), List{E("first1024")});
    EXPECT_EQ(Without(EventsOf("firebase"), "login"), List{E("first1024")});
    auto highest = platform::PlayGames::LoadScores(BuildConfig::kLeaderboardHighestIndex, 5);
    ASSERT_EQ(highest.size(), 1u);
    EXPECT_EQ(highest[0].score, 9) << "the block index, not the number shown";
}

TEST_F(TrackingTest, BeforeFirebaseIsReadyOnlyThePublishersKitGetsTheEvent) {
    Boot();
    // The hold must be in place before the first frame, which starts the sinks; a check that had
    // already ended would let the early event through to Firebase.
    platform::firebase::FirebaseApp::HoldChecks(true);
    Frames(1);
    Services::Get().TrackEvent("useHammer");
    // Settle can only wait for the check once it is released, so the next event finds Firebase
    // ready.
    platform::firebase::FirebaseApp::HoldChecks(false);
    Settle();
    Services::Get().TrackEvent("userColorHammer");
    EXPECT_EQ(EventsOf("vantor"), (List{E("useHammer"), E("userColorHammer")}));
    EXPECT_EQ(EventsOf("firebase"), (List{E("login"), E("userColorHammer")}))
        << "an early event is lost for Firebase, not queued";
    EXPECT_FALSE(platform::firebase::Analytics::UserId().empty());
}

TEST_F(TrackingTest, AFailedDependencyCheckLeavesFirebaseSilent) {
    options.platform.dependencyStatus = platform::firebase::DependencyStatus::UnavailableUpdating;
    BootReady();
    Services::Get().TrackEvent("useHammer");
    // The login is missing too, so this list is compared without filtering it out.
    EXPECT_TRUE(EventsOf("firebase").empty());
    EXPECT_EQ(EventsOf("vantor"), List{E("useHammer")});
    EXPECT_TRUE(engine::Log::Contains("Could not resolve all Firebase dependencies: UnavailableUpdating"));
}

TEST_F(TrackingTest, AdvertNotificationsBecomeTheirNamedEvents) {
    BootReady();
    TrackingManager* t = TrackingManager::instance();
    t->TrackAdsShow(AdsType::Banner);
    t->TrackAdsClick(AdsType::RewardedVideo);
    t->TrackAdsComplete(AdsType::Interstitial, "PauseRestart");
    t->TrackAdsComplete(AdsType::RewardedVideo, "playOn");
    // The value 7 is outside the named advert types, so neither this call nor the next may add an
    // event to the lists below.
    t->TrackAdsShow(static_cast<AdsType>(7));  // no plain event; the limited channel has no sink
    t->TrackAdsComplete(static_cast<AdsType>(7), "x");
    const List sent = {E("ADS_BANNER_SHOW"), E("ADS_REWARD_CLICK"),
                         E("ADS_INTERSTITIAL_COMPLETE", {{"location", "PauseRestart"}}),
                         E("ADS_REWARD_COMPLETE", {{"location", "playOn"}})};
    EXPECT_EQ(EventsOf("vantor"), sent);
    EXPECT_EQ(Without(EventsOf("firebase"), "login"), sent);
    // Four events in each of two sinks plus the Firebase login make 1 + 2 * 4 = 9 lines.
    EXPECT_EQ(Events().size(), 1 + 2 * sent.size()) << "nothing else anywhere";
}

TEST_F(TrackingTest, NamesOnTheLimitedListAlsoGoToTheLimitedSinks) {
    // Writes into a list the test keeps, because the manager takes ownership of the sink itself.
    // An advert type in the parameters is joined to the name, so af_ad_view with Interstitial is
    // recorded as af_ad_view:Interstitial.
    struct Recorder : IAnalytic {
        std::vector<std::string>* names;
        explicit Recorder(std::vector<std::string>* n) : names(n) {}
        bool InitSuccess() const override { return true; }
        void SetInitSuccess(bool) override {}
        void Init(const std::vector<std::string>&) override {}
        void TrackEvent(const std::string& e) override { names->push_back(e); }
        void TrackEvent(const std::string& e, const Parameters& p) override {
            names->push_back(e + (p.contains("af_adrev_ad_type") ? ":" + p["af_adrev_ad_type"].get<std::string>() : ""));
        }
        void ApplicationOnPause(bool) override {}
    };
    BootReady();
    std::vector<std::string> limited;
    TrackingManager* t = TrackingManager::instance();
    // Added after the boot, since the manager has to exist before it can take a sink.
    t->LimitedAnalytics.push_back(std::make_unique<Recorder>(&limited));
    // Only first512 is listed, so first1024 must be missing from the record although it is sent
    // the same way.
    TrackingManager::SetLimitedEventList({{"first512", true}});
    t->TrackEvent("first512");
    t->TrackEvent("first1024");
    // Advert notifications reach the limited sinks without being on the list, and under names of
    // their own.
    t->TrackAdsShow(AdsType::Interstitial);
    t->TrackAdsClick(AdsType::Banner);
    EXPECT_EQ(limited, (std::vector<std::string>{"first512", "af_ad_view:Interstitial", "af_ad_click:Banner"}));
}

}  // namespace
}  // namespace pellix::testing
