// The home and pause pop-ups: play, the feedback mail and its escaping,
// leaving a round for the home screen and coming back to it, the pause's
// advert requests, the switches and the free coins.

#include "screens_fixture.h"
#include "game/core/build_config.h"
#include "game/core/build_config.h"

#include "engine/app_paths.h"
#include "game/board/block.h"
#include "game/persistence/game_data.h"
#include "game/screens/state_home.h"
#include "game/screens/state_pause.h"

namespace pellix::testing {
namespace {

using Names = std::vector<std::string>;

// Leaves the start of play to the tests, since some of them need the home screen as it is at
// launch.
class HomePauseTest : public ScreensTest {
protected:
    // The device facts are global, so a language or model set by one test would otherwise reach
    // the next.
    void TearDown() override {
        engine::DeviceInfo::Reset();
        ScreensTest::TearDown();
    }
    /// Records every interstitial asked for and answers at once, as with no ads network.
    void RecordInterstitials() {
        services->showInterstitial = [this](Services::AdResult done,
                                                          const std::string& reason, bool) {
            // Recorded before answering, because the answer runs the screen's follow-up inside
            // this call. False stands for an advert that was not shown.
            interstitials.push_back(reason);
            done(false);
        };
    }
    void OpenPause() {
        ASSERT_TRUE(Press("Game", "OnPauseClicked"));
        Seconds(0.5f);
        ASSERT_EQ(Popups(), Names{"Pause"});
    }
    Names interstitials;
};

// Text is escaped byte by byte, so the two UTF-8 bytes of an accented e become %C3%A9. A plus sign
// must become %2B, because some readers take a bare one for a space.
TEST_F(HomePauseTest, EscapingTurnsSpacesIntoPercentTwentyAndEscapesEverythingElse) {
    struct Case {
        const char* text;
        const char* escaped;
    };
    const Case cases[] = {
        {"Pellix 3D - Feedback", "Pellix%203D%20-%20Feedback"},
        {"a+b c", "a%2Bb%20c"},
        {"\n\nx", "%0A%0Ax"},
        {"caf\u00e9 & ok?", "caf%C3%A9%20%26%20ok%3F"},
        {"keep-_.*", "keep-_.*"},
    };
    for (const Case& c : cases) EXPECT_EQ(StatePause::MyEscapeURL(c.text), c.escaped) << c.text;
}

TEST_F(HomePauseTest, TheMailLinkCarriesTheDeviceFactsAndOpensWithoutAShell) {
    // The values carry characters that would break the link or mean something to a shell: a plus
    // sign, a semicolon and a dollar sign with brackets. The language code has to come out as the
    // name French.
    engine::DeviceInfo::SetLanguage("fr");
    engine::DeviceInfo::SetModel("Pixel 7+");
    engine::DeviceInfo::SetOperatingSystem("Android 14; $(reboot)");
    std::string want =
        std::string("mailto:") + BuildConfig::kFeedbackAddress +
        "?subject=Pellix%203D%20-%20Feedback&body=%0A%0A%0A%0A%0AApp%20name%3A%20Pellix%203D"
        "%0AVersion%3A%20" + BuildConfig::kVersion +
        "%0ALanguage%3A%20French%0AModel%3A%20Pixel%207%2B%0ASystem%20version%3A%20Android%2014"
        "%3B%20%24%28reboot%29%0AAds%20Status%3A%20Enable";
    EXPECT_EQ(StatePause::FeedbackMailLink(), want);
    Seconds(0.5f);
    ASSERT_TRUE(Press("Home", "OnEmailUsClicked"));
    EXPECT_TRUE(engine::Log::Contains("open URL: " + want));
    // A code without a known name gets a fixed word, so the mail's language line is not left
    // blank.
    EXPECT_EQ(StatePause::LanguageName("xx"), "Unknown");
}

TEST_F(HomePauseTest, HomeFromPauseStoresTheBoardAndPlayRestoresIt) {
    // Two cubes with different numbers, placed apart, so they cannot merge and the restored list
    // can be compared exactly.
    GameData::SaveGame(
        "{\"score\":96,\"currentNumIndex\":2,\"highestIndex\":6,\"reviveTime\":0,\"blocks\":["
        "{\"posX\":-1,\"posY\":0.5,\"posZ\":0,\"rotX\":0,\"rotY\":0,\"rotZ\":0,\"index\":3},"
        "{\"posX\":1,\"posY\":0.5,\"posZ\":0,\"rotX\":0,\"rotY\":0,\"rotZ\":0,\"index\":5}]}");
    PlayFromHome();
    ASSERT_EQ(gm->Blocks().size(), 2u);
    // Empties the store once the round is running. Data found there later must then have been
    // written by leaving through the pause.
    GameData::SaveGame("");
    OpenPause();
    ASSERT_TRUE(Press("Pause", "OnHomeClicked"));
    Seconds(1);
    EXPECT_EQ(Popups(), Names{"Home"});
    EXPECT_FALSE(gm->IsStarted());
    EXPECT_FALSE(GameData::GetGameData().empty()) << "the board was stored";
    EXPECT_EQ(Screen<StateHome>("Home")->PlayCaption->text, "\u25b6  CONTINUE");

    ASSERT_TRUE(Press("Home", "OnPlayClick"));
    Seconds(1);
    EXPECT_TRUE(gm->IsStarted());
    // Score and cubes can come from nowhere but the board stored on leaving, which closes the loop
    // from store to play.
    EXPECT_EQ(gm->Score(), 96);
    std::vector<int> indexes;
    for (Block* b : gm->Blocks()) indexes.push_back(b->Index());
    EXPECT_EQ(indexes, (std::vector<int>{3, 5}));
}

// Text that is not a board is treated like an empty store: the caption offers a new game and no
// score shows.
TEST_F(HomePauseTest, AtLaunchTheHomeSaysWhetherPlayResumesAndShowsTheStoredScore) {
    struct Case {
        const char* stored;
        const char* caption;
        const char* score;  // null: hidden
    };
    const Case cases[] = {
        {"", "\u25b6  PLAY", nullptr},
        {"{\"score\":1500,\"blocks\":[]}", "\u25b6  CONTINUE", "SCORE 1500"},
        {"not a board", "\u25b6  PLAY", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        GameData::SaveGame(c.stored);
        // The board is stored first and the game started afterwards, because the home screen is
        // checked as it looks at launch.
        Boot();
        auto* home = Screen<StateHome>("Home");
        EXPECT_EQ(home->PlayCaption->text, c.caption);
        EXPECT_EQ(home->StoredScore->gameObject().activeSelf(), c.score != nullptr);
        if (c.score) {
            EXPECT_EQ(home->StoredScore->text, c.score);
        }
    }
}

TEST_F(HomePauseTest, ResumeAsksForAnAdvertOnlyPastTheGeneralClockRestartAlways) {
    RecordInterstitials();
    PlayFromHome();
    OpenPause();
    ASSERT_TRUE(Press("Pause", "OnCloseClicked"));
    Seconds(0.5f);
    EXPECT_TRUE(Popups().empty());
    EXPECT_TRUE(interstitials.empty()) << "the clock has not passed 30 s";

    // An interval of zero counts as passed at once, so this resume has to ask for an advert.
    services->timeBetween2IntersGeneral = [] { return 0.0; };
    OpenPause();
    ASSERT_TRUE(Press("Pause", "OnCloseClicked"));
    Seconds(0.5f);
    EXPECT_EQ(interstitials, Names{"PauseClose"});
    // The recorder answered false, so an advert that does not show must not keep the pause open.
    EXPECT_TRUE(Popups().empty()) << "closed after the advert's answer";

    // Goes back to the default clock, under which a resume asked for nothing. The restart below
    // must ask all the same.
    services->timeBetween2IntersGeneral = {};
    // Gives the restart a cube to clear; on an empty board the last check would prove nothing.
    gm->RestoreBlock({0, 0.5f, 0}, {0, 0, 0}, 4);
    OpenPause();
    ASSERT_TRUE(Press("Pause", "OnRestartClicked"));
    Seconds(0.5f);
    EXPECT_EQ(interstitials, (Names{"PauseClose", "PauseRestart"}));
    EXPECT_TRUE(Popups().empty());
    EXPECT_TRUE(gm->Blocks().empty()) << "a new round on a cleared board";
}

TEST_F(HomePauseTest, SwitchesFlipTheStoredSettingAndBack) {
    PlayFromHome();
    OpenPause();
    ASSERT_TRUE(GameData::GetIsSound());
    ASSERT_TRUE(Press("Pause", "OnSoundClicked"));
    EXPECT_FALSE(GameData::GetIsSound());
    EXPECT_TRUE(GameData::GetIsVibrate()) << "each row owns one setting";
    ASSERT_TRUE(Press("Pause", "OnSoundClicked"));
    EXPECT_TRUE(GameData::GetIsSound());
    ASSERT_TRUE(Press("Pause", "OnVibrateClicked"));
    EXPECT_FALSE(GameData::GetIsVibrate());
}

// Tries home's free coins with no video callback, with a video that fails and with one that
// completes. Only the third pays 100.
TEST_F(HomePauseTest, FreeCoinsComeOnlyFromACompletedVideo) {
    Seconds(0.5f);
    ASSERT_TRUE(Press("Home", "OnFreeCoinClicked"));
    Seconds(2);
    EXPECT_EQ(GameData::GetGem(), 0) << "no video, no coins, no error";
    bool success = false;
    Names reasons;
    // Reads success by reference, so the same callback fails first and completes later.
    services->showRewardVideo = [&](Services::AdResult done,
                                                  const std::string& reason) {
        reasons.push_back(reason);
        done(success);
    };
    ASSERT_TRUE(Press("Home", "OnFreeCoinClicked"));
    EXPECT_EQ(GameData::GetGem(), 0);
    success = true;
    ASSERT_TRUE(Press("Home", "OnFreeCoinClicked"));
    EXPECT_EQ(GameData::GetGem(), 100);
    EXPECT_EQ(reasons, (Names{"homeFreeCoin", "homeFreeCoin"}));
}

TEST_F(HomePauseTest, ThePausePostsTheRunningScore) {
    std::vector<double> posted;
    services->postBestScore = [&posted](double s) { posted.push_back(s); };
    GameData::SaveGame("{\"score\":64,\"blocks\":[]}");
    PlayFromHome();
    OpenPause();
    // Comparing the whole list proves that the score was posted exactly once.
    EXPECT_EQ(posted, std::vector<double>{64});
}

}  // namespace
}  // namespace pellix::testing
