// A round's end and the prompts of a new record, played through the real
// binary with `press` and pointer commands: the continue price ladder, the
// coin continue's timing and its single charge, giving up with and without a
// new best, the best stored at once, the game-over preview held by the finger,
// and the rating prompt skipped on the second record of a day.

#include <gtest/gtest.h>

#include <string>

#include "script_helper.h"
#include "temp_dir.h"

using pellix::testing::RunScript;

namespace {

pellix::testing::TempDir RoundDir(const std::string& name) {
    return pellix::testing::TempDir("pellix-round-script-" + name);
}

/// A column of cubes at `x` up to the spawn point, two numbers alternating so
/// none merge, then the wait for the warning to run out. From `from` up: a
/// continue leaves the lower five of the column (once the cubes it removed
/// have burst).
std::string EndRound(int x, int low, int high, int from = 0) {
    std::string s;
    for (int i = from; i < 9; ++i)
        s += "place " + std::to_string(i % 2 == 0 ? low : high) + " " + std::to_string(x) + " " +
             std::to_string(i) + ".5\n";
    return s + "wait 9\n";
}

/// Two cubes of `index` on top of each other at `x`: they merge into index + 1.
std::string Merge(int index, int x) {
    std::string i = std::to_string(index), at = std::to_string(x);
    return "place " + i + " " + at + " 0.5\nplace " + i + " " + at + " 1.52\nwait 1.5\n";
}

const char* kStart = "play\nwait 0.5\n";

TEST(RoundScript, ContinuePriceClimbsToAThousandWithoutVideoAndEachOpeningChargesOnce) {
    std::string script = std::string("pref diamond 3000\n") + kStart + EndRound(0, 8, 9) +
                         "state\n"
                         // A second tap while the pop-up waits to close charges nothing more.
                         "press Continue OnCoinContinueClicked\n"
                         "press Continue OnCoinContinueClicked\n"
                         "wait 0.25\nstate\nwait 0.5\nstate\nwait 0.1\nstate\nwait 0.6\n" +
                         EndRound(0, 8, 9, 5) + "state\npress Continue OnCoinContinueClicked\nwait 1.5\n" +
                         EndRound(0, 8, 9, 5) + "state\npress Continue OnCoinContinueClicked\nwait 1.5\n" +
                         EndRound(0, 8, 9, 5) + "state\n"
                         // The fourth and the fifth, in coins only.
                         "press Continue OnCoinContinueClicked\nwait 1.5\nstate\n" +
                         EndRound(0, 8, 9, 5) + "state\npress Continue OnCoinContinueClicked\nwait 1.5\nstate\n";
    auto r = RunScript(script, RoundDir("ladder"));
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    auto s = r.States();
    ASSERT_EQ(s.size(), 10u);
    EXPECT_EQ(s[0]["popups"], nlohmann::json::array({"Continue"}));
    EXPECT_EQ(s[0]["continue"]["price"], "100");
    EXPECT_TRUE(s[0]["continue"]["video"].get<bool>());

    EXPECT_EQ(s[1]["coins"], 2900) << "one charge for two taps";
    EXPECT_EQ(s[1]["popups"], nlohmann::json::array({"Continue"}));
    EXPECT_EQ(s[2]["reviveTime"], 0) << "0.75 s after the tap the board has not resumed";
    EXPECT_TRUE(s[2]["popups"].empty()) << "it closed 0.3 s after the tap";
    EXPECT_EQ(s[3]["reviveTime"], 1) << "the board resumes 0.8 s after the tap";
    EXPECT_FALSE(s[3]["isFinish"].get<bool>());

    EXPECT_EQ(s[4]["continue"]["price"], "200");
    EXPECT_EQ(s[5]["continue"]["price"], "500");
    EXPECT_TRUE(s[5]["continue"]["video"].get<bool>());
    EXPECT_EQ(s[6]["reviveTime"], 3);
    EXPECT_EQ(s[6]["continue"]["price"], "1000");
    EXPECT_FALSE(s[6]["continue"]["video"].get<bool>()) << "no video from the fourth continue on";
    EXPECT_EQ(s[6]["coins"], 3000 - 100 - 200 - 500);

    EXPECT_EQ(s[7]["reviveTime"], 4) << "the fourth continue is paid in coins";
    EXPECT_EQ(s[7]["coins"], 3000 - 800 - 1000);
    EXPECT_TRUE(s[7]["popups"].empty());
    EXPECT_FALSE(s[7]["isFinish"].get<bool>());
    EXPECT_EQ(s[8]["continue"]["price"], "1000");
    EXPECT_FALSE(s[8]["continue"]["video"].get<bool>());
    EXPECT_EQ(s[9]["reviveTime"], 5);
    EXPECT_EQ(s[9]["coins"], 3000 - 800 - 2000);
    EXPECT_TRUE(s[9]["popups"].empty());
}

// A double tap: "no thanks" under the finger right after paying, while the
// paid pop-up waits to close, gives nothing up; the round is revived.
TEST(RoundScript, NoThanksAfterAPaidContinueGivesNothingUp) {
    std::string script = std::string("pref diamond 3000\n") + kStart + EndRound(0, 8, 9) +
                         "press Continue OnCoinContinueClicked\nframes 2\n"
                         "press Continue OnNothanksClicked\nframes 18\nkey escape\nframes 3\nstate\nwait 1\nstate\n";
    auto r = RunScript(script, RoundDir("double-tap"));
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    auto s = r.States();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0]["coins"], 2900);
    EXPECT_EQ(s[0]["reviveTime"], 0) << "the revive comes 0.8 s after the tap";
    EXPECT_EQ(s[1]["reviveTime"], 1);
    EXPECT_FALSE(s[1]["isFinish"].get<bool>());
    EXPECT_TRUE(s[1]["popups"].empty()) << "no game-over screen after the paid continue";
    EXPECT_EQ(s[1]["coins"], 2900);
}

TEST(RoundScript, TooFewCoinsOpenTheShopAboveAndChargeNothing) {
    auto r = RunScript(std::string("pref diamond 99\n") + kStart + EndRound(0, 8, 9) +
                           "press Continue OnCoinContinueClicked\nwait 0.6\nstate\n",
                       RoundDir("short"));
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    auto s = r.States();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0]["popups"], nlohmann::json::array({"Continue", "Shop"}));
    EXPECT_EQ(s[0]["coins"], 99);
}

// Two 2s merge into a 4: the round's score is 4.
TEST(RoundScript, GivingUpLeadsToANewBestOnlyAboveTheStoredOneAndStoresItAtOnce) {
    struct Case {
        const char* best;
        const char* next;
    };
    for (const Case& c : {Case{"4.0", "GameOver"}, Case{"3.0", "EndWithHighScore"}}) {
        std::string script = std::string("pref highestScore ") + c.best + "\n" + kStart +
                             "press StartFrom OnStartClicked\nwait 0.6\n" + Merge(0, -2) +
                             EndRound(0, 8, 9) + "state\npress Continue OnNothanksClicked\nprefs\nwait 0.6\nstate\n";
        auto r = RunScript(script, RoundDir(std::string("giveup") + c.next));
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        auto s = r.States();
        ASSERT_EQ(s.size(), 2u);
        EXPECT_EQ(s[0]["score"], 4.0);
        EXPECT_EQ(s[0]["continue"]["score"], "4");
        EXPECT_EQ(s[1]["popups"], nlohmann::json::array({c.next})) << c.best;
        // The prefs line sits between the two states.
        EXPECT_EQ(std::stod(r.lines[1]["highestScore"].get<std::string>()), 4.0)
            << "stored as the player gives up";
    }
}

TEST(RoundScript, NewBestClaimLeadsToGameOverWhoseCountUpShowsTheNewBest) {
    std::string script = std::string("pref highestScore 3.0\npref diamond 10\n") + kStart +
                         "press StartFrom OnStartClicked\nwait 0.6\n" + Merge(0, -2) +
                         EndRound(0, 8, 9) +
                         "press Continue OnNothanksClicked\nwait 0.6\nstate\n"
                         "press EndWithHighScore OnClaimClicked\nwait 0.1\nstate\n"
                         "wait 1.4\nstate\nwait 0.5\nstate\n"
                         // A restart during the count-up keeps the record.
                         "press GameOver OnRestartClicked\nwait 0.6\nstate\nprefs\n";
    auto r = RunScript(script, RoundDir("claim"));
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    auto s = r.States();
    ASSERT_EQ(s.size(), 5u);
    EXPECT_EQ(s[0]["newBest"]["score"], "4");
    EXPECT_TRUE(s[1]["shield"].get<bool>()) << "the claim raises the shield";
    EXPECT_EQ(s[1]["coins"], 60);
    EXPECT_EQ(s[2]["popups"].back(), "GameOver");
    EXPECT_TRUE(s[2]["shield"].get<bool>()) << "until game over has opened";
    EXPECT_FALSE(s[3]["shield"].get<bool>());
    EXPECT_TRUE(s[3]["gameOver"]["countUpDone"].get<bool>());
    EXPECT_EQ(s[3]["gameOver"]["score"], "4");
    EXPECT_EQ(s[3]["gameOver"]["best"], "4");
    EXPECT_EQ(s[4]["score"], 0.0) << "a new game";
    EXPECT_EQ(s[4]["popups"], nlohmann::json::array({"StartFrom"}));
    EXPECT_EQ(std::stod(r.lines.back()["highestScore"].get<std::string>()), 4.0);
}

TEST(RoundScript, HoldingTheGameOverPreviewShowsTheBoardUntilTheFingerLifts) {
    // The preview button: the card is centred, the button 270 right and 360 down.
    std::string script = std::string(kStart) + EndRound(0, 8, 9) +
                         "press Continue OnNothanksClicked\nwait 2\n"
                         "down 810 1320\nframes 2\nstate\nup\nframes 2\nstate\n";
    auto r = RunScript(script, RoundDir("preview"));
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    auto s = r.States();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_FALSE(s[0]["gameOver"]["canvas"].get<bool>());
    EXPECT_TRUE(s[0]["gameOver"]["previewing"].get<bool>());
    EXPECT_TRUE(s[1]["gameOver"]["canvas"].get<bool>());
    EXPECT_EQ(s[1]["popups"], nlohmann::json::array({"GameOver"}));
}

TEST(RoundScript, SecondRecordOfTheDaySkipsRatingAndTheRangeMoveOpensTerminate) {
    std::string script = std::string("pref diamond 0\n") + kStart + Merge(7, -2) + "state\n" +
                         "press Rating OnLaterClicked\nwait 1\nstate\n"
                         "press Compliment OnNoThanksClicked\nwait 1\nstate\n" +
                         Merge(12, 2) + "state\npress Compliment OnNoThanksClicked\nwait 1\nstate\n"
                         "press Terminate OnContinueClick\nwait 1\nstate\n";
    auto r = RunScript(script, RoundDir("record"));
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    auto s = r.States();
    ASSERT_EQ(s.size(), 6u);
    EXPECT_EQ(s[0]["popups"], nlohmann::json::array({"Rating"}));
    EXPECT_TRUE(s[0]["disableTouch"].get<bool>());
    EXPECT_EQ(s[1]["compliment"]["number"], "512");
    EXPECT_EQ(s[1]["compliment"]["text"],
              "You made 512!\nWill you challenge yourself to get\nto a higher number?");
    EXPECT_TRUE(s[2]["popups"].empty());
    EXPECT_FALSE(s[2]["disableTouch"].get<bool>());
    EXPECT_EQ(s[2]["coins"], 15);
    EXPECT_EQ(s[3]["popups"], nlohmann::json::array({"Compliment"})) << "no rating twice a day";
    EXPECT_EQ(s[3]["compliment"]["number"], "16K");
    EXPECT_EQ(s[4]["popups"], nlohmann::json::array({"Terminate"}));
    EXPECT_EQ(s[4]["terminate"]["added"], "128");
    EXPECT_EQ(s[4]["terminate"]["eliminated"], "2");
    EXPECT_EQ(s[4]["botLimit"], 1);
    EXPECT_TRUE(s[5]["popups"].empty());
    for (const auto& b : s[5]["blocks"]) EXPECT_GE(b["index"].get<int>(), 1) << "the 2s are gone";
}

}  // namespace
