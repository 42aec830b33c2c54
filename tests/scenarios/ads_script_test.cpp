// Adverts through the real binary and its local ad network: the loading
// overlay before an interstitial, videos paid exactly once whatever the
// network sends twice, the reward that comes after the close, the coin shop
// and its banner, the `ads` commands and the ads settings file.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "script_helper.h"
#include "temp_dir.h"

using pellix::testing::RunScript;

namespace {

pellix::testing::TempDir AdsDir(const std::string& name) {
    return pellix::testing::TempDir("pellix-ads-script-" + name);
}

/// `--ads FILE` with these settings, written into `dir`.
std::string AdsArgs(const std::filesystem::path& dir, const std::string& json) {
    auto file = dir / "ads.json";
    std::ofstream(file) << json;
    return "--ads '" + file.string() + "'";
}

TEST(AdsScript, PauseCloseShowsTheOverlayThenTheInterstitialAndTheForegroundRearmsTheFlag) {
    auto d = AdsDir("pause");
    auto r = RunScript(
        "play\nwait 31\npress Game OnPauseClicked\nwait 1\npress Pause OnCloseClicked\nstate\n"
        "wait 0.7\nstate\nwait 0.1\nwait 0.3\nstate\nads close\nwait 1.5\nstate\n",
        d);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    auto s = r.States();
    ASSERT_EQ(s.size(), 4u);
    EXPECT_TRUE(s[0]["ads"]["loading"]);
    EXPECT_EQ(s[0]["timeScale"], 0);
    EXPECT_TRUE(s[1]["ads"]["loading"]) << "0.7 s in: still loading";
    EXPECT_FALSE(s[2]["ads"]["loading"]);
    EXPECT_EQ(s[2]["ads"]["showing"]["kind"], "interstitial");
    EXPECT_FALSE(s[2]["ads"]["sessionFlag"]);
    EXPECT_EQ(s[2]["popups"], nlohmann::json::array({"Pause"}));
    EXPECT_EQ(s[3]["ads"]["showing"], nullptr);
    EXPECT_TRUE(s[3]["ads"]["sessionFlag"]) << "the return from the advert re-arms it";
    EXPECT_EQ(s[3]["popups"], nlohmann::json::array()) << "the pause closes in the callback";
    EXPECT_EQ(s[3]["timeScale"], 1);
}

TEST(AdsScript, HomeFreeCoinsArePaidOnceEvenWhenEveryEventComesTwice) {
    auto d = AdsDir("twice");
    auto r = RunScript("wait 1\npress Home OnFreeCoinClicked\nwait 0.5\nstate\nads finish\nwait 2\nstate\n", d, 1,
                       AdsArgs(d, R"({"duplicates": 1.0, "seed": 5})"));
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    auto s = r.States();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0]["ads"]["showing"]["kind"], "rewarded");
    EXPECT_EQ(s[1]["coins"], 100);
    EXPECT_EQ(s[1]["ads"]["showing"], nullptr);
}

struct LateReward {
    const char* name;
    double lateReward;
    int coins;
};

class AdsLateReward : public ::testing::TestWithParam<LateReward> {};

TEST_P(AdsLateReward, ARewardAfterTheClosePaysWithinTheGracePeriod) {
    auto d = AdsDir(GetParam().name);
    std::string settings = R"({"rewardEvent": "after", "lateReward": )" + std::to_string(GetParam().lateReward) + "}";
    auto r = RunScript("wait 1\npress Home OnFreeCoinClicked\nwait 0.5\nads finish\nwait 3\nstate\n", d, 1,
                       AdsArgs(d, settings));
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_EQ(r.States().size(), 1u);
    EXPECT_EQ(r.States()[0]["coins"], GetParam().coins);
}

INSTANTIATE_TEST_SUITE_P(Network, AdsLateReward,
                         ::testing::Values(LateReward{"HalfASecondLate", 0.5, 100},
                                           LateReward{"JustInsideTheGrace", 0.99, 100},
                                           LateReward{"TooLate", 1.6, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

/// A column of cubes up to the spawn point and the wait for the warning: the round ends on "Continue".
std::string EndRound() {
    std::string s;
    for (int i = 0; i < 9; ++i) s += "place " + std::to_string(i % 2 == 0 ? 8 : 9) + " 0 " + std::to_string(i) + ".5\n";
    return s + "wait 9\n";
}

// An answer that comes late, after the player has moved on, acts on nothing:
// not on the pop-up that asked, which is answered or gone, nor on the one now
// on top, nor on the next video.
struct LateAnswer {
    const char* name;
    const char* ads;  // the network's settings
    std::string script;
    std::function<void(const nlohmann::json& last)> check;
};

void PrintTo(const LateAnswer& c, std::ostream* os) { *os << c.name; }

class AdsLateAnswer : public ::testing::TestWithParam<LateAnswer> {};

TEST_P(AdsLateAnswer, BelongsToThePopupThatAskedWhileItStillWaits) {
    const LateAnswer& c = GetParam();
    auto d = AdsDir(c.name);
    auto r = RunScript(c.script + "state\nlog\n", d, 1, AdsArgs(d, c.ads));
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_FALSE(r.States().empty());
    c.check(r.States().back());
    EXPECT_EQ(r.stdoutText.find("did not land on the button"), std::string::npos) << r.stdoutText;
}

INSTANTIATE_TEST_SUITE_P(
    Popups, AdsLateAnswer,
    ::testing::Values(
        // The head start's video closed early; "NO, JUST PLAY" before its answer.
        LateAnswer{"HeadStartDeclinedWhileTheVideoAnswers", "{}",
                   "pref highestScore 50.0\nplay\nwait 0.6\npress StartFrom OnBoostFreeClicked\nwait 0.5\n"
                   "ads close\nwait 0.4\npress StartFrom OnStartClicked\nwait 0.4\n"
                   "press Game OnPauseClicked\nwait 2\n",
                   [](const nlohmann::json& s) {
                       EXPECT_EQ(s["popups"], nlohmann::json::array({"Pause"})) << "no stray close";
                       EXPECT_NE(s["waiting"]["index"], 9) << "no boost once declined";
                   }},
        // A video continue on a network that rewards after the close; "NO THANKS" first.
        LateAnswer{"ContinueGivenUpBeforeALateReward", R"({"rewardEvent": "after", "lateReward": 0.5})",
                   "play\nwait 0.5\n" + EndRound() +
                       "press Continue OnVideoContinueClicked\nwait 0.5\nads finish\nwait 0.4\n"
                       "press Continue OnNothanksClicked\nwait 2\n",
                   [](const nlohmann::json& s) {
                       EXPECT_EQ(s["popups"], nlohmann::json::array({"GameOver"}));
                       EXPECT_EQ(s["reviveTime"], 0) << "the round given up stays over";
                       EXPECT_TRUE(s["isFinish"].get<bool>());
                   }},
        // A coin continue, then the counter's "+" before the continue's close.
        LateAnswer{"CoinContinueThenTheShopBeforeTheClose", "{}",
                   "pref diamond 500\nplay\nwait 0.5\n" + EndRound() +
                       "press Continue OnCoinContinueClicked\nwait 0.1\npress Continue OnShopClicked\n"
                       "wait 1.5\nstate\npress Shop OnCloseClicked\nwait 1\n",
                   [](const nlohmann::json& s) {
                       EXPECT_EQ(s["popups"], nlohmann::json::array()) << "the continue closed under the shop";
                       EXPECT_EQ(s["reviveTime"], 1);
                       EXPECT_FALSE(s["isFinish"].get<bool>());
                       EXPECT_EQ(s["timeScale"], 1) << "the round runs";
                       EXPECT_EQ(s["coins"], 400);
                   }},
        // A reward that comes after the grace period, while the next video shows; that one closed early.
        LateAnswer{"ARewardPastTheGraceDoesNotPayTheNextVideo", R"({"rewardEvent": "after", "lateReward": 1.6})",
                   "wait 1\npress Home OnFreeCoinClicked\nwait 0.5\nads finish\nwait 1.4\n"
                   "press Home OnFreeCoinClicked\nwait 0.5\nads close\nwait 2\n",
                   [](const nlohmann::json& s) {
                       EXPECT_EQ(s["coins"], 0);
                       EXPECT_EQ(s["ads"]["showing"], nullptr);
                   }}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(AdsScript, ClosingAVideoEarlyPaysNothing) {
    auto d = AdsDir("early");
    auto r = RunScript("wait 1\npress Home OnFreeCoinClicked\nwait 3\nads close\nwait 2\nstate\n", d);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(r.States().at(0)["coins"], 0);
}

TEST(AdsScript, ShopOffersOneVideoPerOpeningAndHidesTheBannerWhileOpen) {
    const std::string watched =
        "wait 1\npress Home OnShopClicked\nwait 0.5\nstate\npress Shop OnFreevideoClicked\nwait 0.5\nads finish\n"
        "wait 1\n";
    auto r = RunScript(watched + "state\npress Shop OnCloseClicked\nwait 1\nstate\npress Home OnShopClicked\n"
                                 "wait 0.5\nstate\n",
                       AdsDir("shop"));
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    auto s = r.States();
    ASSERT_EQ(s.size(), 4u);
    EXPECT_FALSE(s[0]["ads"]["banner"]["visible"]);
    EXPECT_EQ(s[1]["coins"], 100);
    EXPECT_EQ(s[1]["ads"]["showing"], nullptr);
    EXPECT_TRUE(s[2]["ads"]["banner"]["visible"]) << "shown again when the shop closes";
    EXPECT_FALSE(s[3]["ads"]["banner"]["visible"]);

    auto again = RunScript(watched + "press Shop OnFreevideoClicked\n", AdsDir("shop-again"));
    EXPECT_EQ(again.exitCode, 3);
    EXPECT_NE(again.stderrText.find("line 9: press Shop OnFreevideoClicked: the button is inactive"), std::string::npos)
        << "the offer is gone after one video: " << again.stderrText;
}

// The banner at the bottom must not sit over the boosters nor the hammer
// pop-up's CANCEL: with it showing, a finger still reaches both.
TEST(AdsScript, TheBoostersMoveClearOfABottomBanner) {
    auto d = AdsDir("banner-clear");
    auto r = RunScript(
        "wait 1\npress Home OnShopClicked\nwait 0.5\npress Shop OnCloseClicked\nwait 1\nplay\nwait 13\nstate\n"
        "press Game OnButtonHammerClicked\nwait 1\nstate\npress BoosterHammer OnCloseClicked\nwait 1\nstate\n",
        d);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    auto s = r.States();
    ASSERT_EQ(s.size(), 3u);
    ASSERT_TRUE(s[0]["ads"]["banner"]["visible"]);
    EXPECT_EQ(s[0]["ads"]["banner"]["edge"], "bottom");
    EXPECT_EQ(s[1]["popups"], nlohmann::json::array({"BoosterHammer"}));
    EXPECT_TRUE(s[2]["ads"]["banner"]["visible"]);
    EXPECT_TRUE(s[2]["popups"].empty());
}

TEST(AdsScript, NoFillMeansNoVideoAndTheTapDoesNothing) {
    auto d = AdsDir("nofill");
    auto r = RunScript("ads fill rewarded off\nwait 1\nstate\npress Home OnFreeCoinClicked\nwait 2\nstate\n", d);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    auto s = r.States();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_FALSE(s[0]["ads"]["rewardAvailable"]);
    EXPECT_EQ(s[1]["ads"]["showing"], nullptr);
    EXPECT_EQ(s[1]["coins"], 0);
}

TEST(AdsScript, AFailedShowAnswersFalseAndTheGameResumes) {
    auto d = AdsDir("fail");
    // The pause screen's restart asks for an interstitial whatever the clocks say.
    auto r = RunScript("play\nwait 13\npress Game OnPauseClicked\nwait 1\nstate\npress Pause OnRestartClicked\n"
                       "wait 2\nstate\n",
                       d, 1, AdsArgs(d, R"({"showFailure": {"interstitial": 1}})"));
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    auto s = r.States();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_TRUE(s[0]["ads"]["interstitialReady"]);
    EXPECT_EQ(s[1]["ads"]["showing"], nullptr);
    EXPECT_EQ(s[1]["popups"], nlohmann::json::array()) << "the callback ran, with false";
    EXPECT_EQ(s[1]["timeScale"], 1);
    EXPECT_EQ(s[1]["blocks"].size(), 0u) << "and restarted the round";
}

TEST(AdsScript, BadAdsLinesAndSettingsStopTheRunBeforeItStarts) {
    auto d = AdsDir("bad");
    for (const char* line : {"ads\n", "ads fill video on\n", "ads fill banner maybe\n", "ads skip\n", "ads close now\n"}) {
        auto r = RunScript(std::string("state\n") + line, d);
        EXPECT_EQ(r.exitCode, 2) << line;
        EXPECT_TRUE(r.stdoutText.empty()) << line;
        EXPECT_NE(r.stderrText.find("line 2"), std::string::npos) << r.stderrText;
    }
    for (const char* settings : {"[1]", R"({"latency": -1})", R"({"fill": {"video": true}})",
                                 R"({"duplicates": 2})", R"({"shout": 1})"}) {
        auto r = RunScript("state\n", d, 1, AdsArgs(d, settings));
        EXPECT_EQ(r.exitCode, 2) << settings;
        EXPECT_TRUE(r.stdoutText.empty()) << settings;
    }
}

// Whatever is named as the settings file, the run stops with one line that
// says why, before anything runs: a folder, an endless device, a file with
// nothing in it (empty or blank alike), text that is not JSON.
TEST(AdsScript, AnAdsSettingsFileThatCannotBeUsedIsRefusedWithItsReason) {
    auto d = AdsDir("bad-file");
    std::ofstream(d / "empty.json");
    std::ofstream(d / "blank.json") << " \n\t\n";
    std::ofstream(d / "broken.json") << "{\"latency\": 0.5,\n \"seed\": x}";
    struct Case {
        std::string path;
        const char* said;
    };
    const Case cases[] = {
        {d.string(), "Is a directory"},
        {"/dev/zero", "larger than 65536 bytes"},
        {(d / "missing.json").string(), "No such file"},
        {(d / "empty.json").string(), "not a JSON object"},
        {(d / "blank.json").string(), "not a JSON object"},
        {(d / "broken.json").string(), "at line 2, column 10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto r = RunScript("state\n", d / "run", 1, "--ads '" + c.path + "'");
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.stdoutText.empty());
        EXPECT_NE(r.stderrText.find(c.said), std::string::npos) << r.stderrText;
        EXPECT_EQ(r.stderrText.find("terminate"), std::string::npos) << r.stderrText;
    }
}

TEST(AdsScript, TheSameSeedReplaysTheSameAdverts) {
    auto d = AdsDir("replay");
    const std::string script =
        "play\nwait 14\npause\nresume\nwait 1\nstate\nads close\nwait 1\nstate\nlog\n";
    std::string args = AdsArgs(d, R"({"seed": 3, "loadFailure": {"interstitial": 0.5}, "duplicates": 0.3})");
    auto a = RunScript(script, d / "a", 9, args);
    auto b = RunScript(script, d / "b", 9, args);
    ASSERT_EQ(a.exitCode, 0) << a.stderrText;
    EXPECT_EQ(a.stdoutText, b.stdoutText);
}

}  // namespace

// The countdown's ring is full as the advert starts and drains with the
// seconds left; when the countdown ends, its disc goes rather than stay empty.
TEST(AdsScript, TheCountdownRingDrainsAsTheSecondsGoAndTheDiscGoesAtTheEnd) {
    auto d = AdsDir("countdown");
    auto r = RunScript(
        "play\nwait 31\npress Game OnPauseClicked\nwait 1\npress Pause OnCloseClicked\nwait 1.2\nstate\n"
        "wait 2.5\nstate\nwait 2.6\nstate\n",
        d);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    auto s = r.States();
    ASSERT_EQ(s.size(), 3u);
    for (const auto& state : s) ASSERT_TRUE(state["ads"]["showing"].is_object()) << state["ads"].dump();
    auto countdown = [&](size_t i) { return s[i]["ads"]["showing"]["countdown"]; };
    auto left = [&](size_t i) { return 1 - s[i]["ads"]["showing"]["elapsed"].get<double>() / 5; };
    for (size_t i : {0u, 1u}) {
        ASSERT_TRUE(countdown(i).is_object()) << s[i]["ads"].dump();
        EXPECT_TRUE(countdown(i)["shown"]);
        EXPECT_NEAR(countdown(i)["ring"].get<double>(), left(i), 0.01) << "the ring is the share of seconds left";
    }
    EXPECT_EQ(countdown(0)["text"], "5");
    EXPECT_EQ(countdown(1)["text"], "3");
    EXPECT_FALSE(countdown(2)["shown"]) << "no empty disc once the countdown is over";
    EXPECT_EQ(countdown(2)["ring"], 0.0);
}
