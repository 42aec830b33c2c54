// The remote pacing values: fetched from a file or a loopback server,
// published with the flag, validated, and the defaults when the fetch fails
// or never ends.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/log.h"
#include "game/services/firebase_remote_config_mgr.h"
#include "game/services/game_services.h"
#include "loopback_server.h"
#include "platform/firebase.h"
#include "services_fixture.h"

namespace pellix::testing {
namespace {

using Mgr = FirebaseRemoteConfigMgr;

// Boots the headless game against a chosen configuration source and checks which pacing values it
// ends up with. A test sets the options, boots, waits for the worker, then reads the finish flag,
// the log and the two intervals from Services. The source has to be set before Boot, which hands
// the options to a new app. The options and the data folder outlast a boot, so within one test a
// timeout stays set and values activated by one run can answer for the next.
class RemoteConfigTest : public ServicesTest {
protected:
    void BootWith(const std::string& source) {
        options.platform.remoteConfigSource = source;
        Boot();
    }
    // There is one remote.json per test, so a later call replaces the earlier text. The stream is
    // a temporary that closes at the end of its statement, so the text is on disk before the path
    // goes out.
    std::string File(const std::string& text) {
        auto p = dir_ / "remote.json";
        std::ofstream(p) << text;
        return p.string();
    }
};

TEST_F(RemoteConfigTest, AServedValueBecomesTheIntervalWhenTheFetchEnds) {
    LoopbackServer server(R"({"TimeBetween2IntersGeneral": 45})");
    BootWith(server.Url());
    Settle();
    EXPECT_TRUE(Mgr::isFinish.load());
    EXPECT_TRUE(engine::Log::Contains("Load Config Completed."));
    EXPECT_EQ(Services::Get().TimeBetween2IntersGeneral(), 45.0);
    EXPECT_EQ(Services::Get().TimeBetween2IntersGameplay(), 100.0) << "a key the source leaves out keeps its default";
}

TEST_F(RemoteConfigTest, WithoutASourceTheFetchFailsAndTheDefaultsStay) {
    BootWith("");
    Settle();
    EXPECT_TRUE(Mgr::isFinish.load());
    EXPECT_TRUE(engine::Log::Contains("Load Config Failed."));
    // The data folder is new for this test, so no earlier run can supply values and both intervals
    // are the defaults, 100 and 30.
    EXPECT_EQ(Services::Get().TimeBetween2IntersGameplay(), 100.0);
    EXPECT_EQ(Services::Get().TimeBetween2IntersGeneral(), 30.0);
}

TEST_F(RemoteConfigTest, AFetchThatNeverEndsFailsAtItsTimeout) {
    LoopbackServer server("{}", /*hang=*/true);
    options.platform.fetchTimeout = std::chrono::milliseconds(300);
    BootWith(server.Url());
    // This has to come before Settle, while the server still holds the request and the 300 ms are
    // not yet over; Settle waits until the timeout has ended the fetch.
    EXPECT_FALSE(Mgr::isFinish.load());
    Settle();
    EXPECT_TRUE(Mgr::isFinish.load());
    EXPECT_EQ(platform::firebase::RemoteConfig::LastFetchError(), "timed out after 300 ms");
    EXPECT_TRUE(engine::Log::Contains("Load Config Failed."));
    EXPECT_EQ(Services::Get().TimeBetween2IntersGeneral(), 30.0);
}

TEST_F(RemoteConfigTest, ValuesThatAreNotWholeSecondsInRangeKeepTheDefaultWithAWarning) {
    struct Case {
        const char* json;
        double general;
        bool warns;
    };
    // A whole number from 0 to 86400 (24 * 60 * 60, one day) is taken, also when written as 45.0
    // or as a string. Anything else leaves the default of 30 and warns.
    const Case cases[] = {
        {R"("45")", 45, false},      {"45.0", 45, false}, {"0", 0, false},          {"4.5", 30, true},
        {"-5", 30, true},            {"1e12", 30, true},  {R"("45s")", 30, true},   {"true", 30, true},
        {"null", 30, true},          {"86400", 86400, false}, {"86401", 30, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        engine::Log::Reset();
        // Without this, a refused value would keep the one activated by the case before: 4.5 would
        // answer 0, left by the third case, and not the default 30.
        std::filesystem::remove(dir_ / platform::firebase::RemoteConfig::kActiveFile);  // a first run
        // The case text is pasted in as raw JSON, so the first case, quotes included, gives a
        // string value and the second a number.
        BootWith(File(std::string(R"({"TimeBetween2IntersGeneral": )") + c.json + "}"));
        Settle();
        EXPECT_EQ(Services::Get().TimeBetween2IntersGeneral(), c.general);
        bool warned = false;
        // Level, key and reason must all match in a single line, so a warning about something else
        // does not count.
        for (const auto& l : engine::Log::TakeNew())
            warned |= l.level == engine::LogLevel::Warning &&
                      l.text.find("TimeBetween2IntersGeneral") != std::string::npos &&
                      l.text.find("is not a whole number of seconds") != std::string::npos;
        EXPECT_EQ(warned, c.warns);
    }
}

TEST_F(RemoteConfigTest, AFailedFetchAnswersWithTheValuesActivatedOnAnEarlierRun) {
    BootWith(File(R"({"TimeBetween2IntersGameplay": 70})"));
    Settle();
    EXPECT_EQ(Services::Get().TimeBetween2IntersGameplay(), 70.0);
    // The second run shares the data folder of the first, so the 70 can only be the stored value;
    // had nothing been kept, the default 100 would answer.
    BootWith("");
    Settle();
    EXPECT_TRUE(engine::Log::Contains("Load Config Failed."));
    EXPECT_EQ(Services::Get().TimeBetween2IntersGameplay(), 70.0);
}

// A publish with wrong types must not wipe the good values on every device:
// a refused value keeps the one activated before, an answer with no usable
// value activates nothing, and the next run (offline) still has them.
TEST_F(RemoteConfigTest, AnAnswerWithoutUsableValuesKeepsTheValuesActivatedBefore) {
    struct Case {
        const char* answer;
        double gameplay, general;
        const char* logged;
    };
    // The first run always activates 70 and 45. In the last case one key is refused and the other
    // is good: general stays at 45 while gameplay moves to 80.
    const Case cases[] = {
        {R"({"TimeBetween2IntersGeneral": "soon"})", 70, 45, "holds no usable value"},
        {R"({"TimeBetween2IntersGeneral": -1, "TimeBetween2IntersGameplay": true})", 70, 45,
         "holds no usable value"},
        {R"({})", 70, 45, "holds no usable value (it is empty)"},
        {R"({"SomethingElse": 5})", 70, 45, "not a key this game reads"},
        {R"({"TimeBetween2IntersGeneral": [], "TimeBetween2IntersGameplay": 80})", 80, 45,
         "refused TimeBetween2IntersGeneral"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        BootWith(File(R"({"TimeBetween2IntersGameplay": 70, "TimeBetween2IntersGeneral": 45})"));
        Settle();
        ASSERT_EQ(Services::Get().TimeBetween2IntersGeneral(), 45.0);
        // Drops the lines of the first run, so that the completed message and the warning below
        // must come from the second.
        engine::Log::Reset();
        BootWith(File(c.answer));
        Settle();
        // An answer without a usable value still counts as a completed fetch; only the warning
        // tells it apart.
        EXPECT_TRUE(engine::Log::Contains("Load Config Completed."));
        bool said = false;
        for (const auto& l : engine::Log::All())
            said |= l.level == engine::LogLevel::Warning && l.text.find(c.logged) != std::string::npos;
        EXPECT_TRUE(said) << "the log says why";
        EXPECT_EQ(Services::Get().TimeBetween2IntersGameplay(), c.gameplay);
        EXPECT_EQ(Services::Get().TimeBetween2IntersGeneral(), c.general);
        BootWith("");
        Settle();
        EXPECT_EQ(Services::Get().TimeBetween2IntersGameplay(), c.gameplay) << "kept for the next run";
        EXPECT_EQ(Services::Get().TimeBetween2IntersGeneral(), c.general);
        // The next case then starts without the values this one left, such as the 80.
        std::filesystem::remove(dir_ / platform::firebase::RemoteConfig::kActiveFile);
    }
}

// A fetch stuck in connect ends at its timeout, not a second later, and
// closing the game during any fetch does not wait for it.
TEST_F(RemoteConfigTest, AFetchStuckInConnectEndsAtItsTimeoutAndAtOnceWhenTheGameCloses) {
    StuckListener stuck;
    options.platform.fetchTimeout = std::chrono::milliseconds(300);
    BootWith(stuck.Url());
    // The 300 ms timeout leaves 600 ms of slack, so a worker that ends a full second late, at 1300
    // ms, fails here.
    EXPECT_TRUE(platform::Tasks::WaitIdle(std::chrono::milliseconds(900)))
        << "the worker outlived its timeout";
    EXPECT_EQ(platform::firebase::RemoteConfig::LastFetchError(), "timed out after 300 ms");

    LoopbackServer hanging("{}", /*hang=*/true);
    for (const std::string& source : {stuck.Url(), hanging.Url()}) {
        SCOPED_TRACE(source);
        // The timeout is far above the 5 s allowed below, so a quick close cannot be the timeout
        // doing its work.
        options.platform.fetchTimeout = std::chrono::seconds(60);
        BootWith(source);
        Frames(5);
        EXPECT_FALSE(Mgr::isFinish.load());
        auto start = std::chrono::steady_clock::now();
        // Both listeners are still alive here, and the hanging one lets its request go only in its
        // destructor, so the fetch has to be ended from the game's side.
        app_.reset();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "closing waited for the fetch";
    }
}

TEST_F(RemoteConfigTest, BrokenOrUnsupportedSourcesFail) {
    for (const std::string& source : {File("not json"), File("[1, 2]"), (dir_ / "missing.json").string(),
                                      std::string("https://example.invalid/config"), dir_.string()}) {
        SCOPED_TRACE(source);
        engine::Log::Reset();
        BootWith(source);
        Settle();
        // A failed fetch must set the flag too, because the loading screen waits for it.
        EXPECT_TRUE(Mgr::isFinish.load());
        EXPECT_TRUE(engine::Log::Contains("Load Config Failed."));
        // No source in the list activates anything, so the default holds from round to round
        // without clearing the folder.
        EXPECT_EQ(Services::Get().TimeBetween2IntersGeneral(), 30.0);
    }
}

}  // namespace
}  // namespace pellix::testing
