// The in-game screen: the score count-up, the best score, the booster buttons
// and the colour hammer rule, and the piggy bank offer with its countdown,
// its close and the diamonds that carry its prize into the piggy bank.

#include "screens_fixture.h"

#include "engine/preferences.h"
#include "game/ads/piggy_bank_controller.h"
#include "game/board/block.h"
#include "game/board/block_index_controller.h"
#include "game/persistence/game_data.h"
#include "game/layout/screens_scene.h"
#include "game/screens/coin_holder.h"
#include "game/screens/piggy_bank_button.h"
#include "game/screens/state_booster_hammer_color.h"
#include "game/screens/state_game.h"

namespace pellix::testing {
namespace {

using Names = std::vector<std::string>;

// Keeps a pointer to the in-game screen. A test that boots again has to look it up anew before
// using it.
class HudTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        game = Screen<StateGame>("Game");
    }
    /// A stored board with this score, restored by the home's play button.
    void PlayStoredScore(double score) {
        // std::to_string writes a double with six decimals, such as 1000.000000, which is still a
        // valid JSON number.
        GameData::SaveGame("{\"score\":" + std::to_string(score) + ",\"blocks\":[]}");
        PlayFromHome();
    }
    /// Lets the coin of a coin cube fly up and open the offer.
    void OpenOffer() {
        // Starts the coin's flight directly, without a coin cube on the board. The offer opens
        // when the coin arrives, which 1.1 seconds allow for.
        game->AddCoinToPiggyBankAnimation();
        Seconds(1.1f);
        ASSERT_TRUE(game->piggyBankStartCountDown);
    }
    StateGame* game = nullptr;
};

// Three amounts stand for the three faces: 300 is still filling, 1600 can be bought and 2000 is
// full. The stocks vary with them, so both the filled and the empty look of each booster button is
// covered.
TEST_F(HudTest, ARelaunchShowsTheStoredPiggyFaceWithItsGlowAndTheStoredBoosterStock) {
    struct Case {
        int piggy, hammers, colours;
        bool filling, ready, full;
    };
    for (Case c : {Case{1600, 3, 0, false, true, false}, Case{2000, 0, 2, false, false, true},
                   Case{300, 5, 7, true, false, false}}) {
        SCOPED_TRACE(c.piggy);
        // Written straight to the preferences before booting, so the screens have to pick the
        // values up at start and not from a change made while running.
        engine::Preferences::SetInt(PiggyBankController::PROGRESS, c.piggy);
        engine::Preferences::SetInt("boosterHammer", c.hammers);
        engine::Preferences::SetInt("boosterColor", c.colours);
        Boot();
        game = Screen<StateGame>("Game");
        Seconds(0.5f);
        ASSERT_EQ(sm->PiggyBankButtons.size(), 3u);  // the HUD, home and game over
        for (PiggyBankButton* b : sm->PiggyBankButtons) {
            EXPECT_EQ(b->CanNotBuy->activeSelf(), c.filling);
            EXPECT_EQ(b->CanBuy->activeSelf(), c.ready);
            EXPECT_EQ(b->Full->activeSelf(), c.full);
            // The full face and the buyable face have a glow of their own. The filling face has
            // none, so its sequence must be at rest.
            engine::ui::Image* glow = c.full ? b->FullAddictive : b->CanBuyAddictive;
            EXPECT_EQ(b->GlowSequence().IsPlaying(), !c.filling);
            if (!c.filling) {
                EXPECT_GT(glow->color.a, 0) << "pulses";
            }
        }
        EXPECT_EQ(game->HammerQuanlity->text, std::to_string(c.hammers));
        EXPECT_EQ(game->HammerAvailablePart->activeSelf(), c.hammers > 0);
        EXPECT_EQ(game->HammerNOTAvailablePart->activeSelf(), c.hammers == 0);
        EXPECT_EQ(game->BoosterColorQuanlity->text, std::to_string(c.colours));
        EXPECT_EQ(game->HammerColorAvailablePart->activeSelf(), c.colours > 0);
        EXPECT_EQ(game->HammerColorNOTAvailablePart->activeSelf(), c.colours == 0);
    }
}

TEST_F(HudTest, ScoreCountsUpOverPointThreeSecondsOfGameTimeAndEndsExact) {
    PlayStoredScore(1000);
    // Play ran while the home pop-up was still closing, with play frozen: the
    // stored score shows at once, not part of the way to it.
    EXPECT_EQ(game->Score->text, "1000");
    // Sets the shown score back by hand to start a count from 0 to 1000 while play is running.
    game->currentDisplayScore = 0;
    game->UpdateScoreText();
    std::vector<double> seen;
    // Seventeen frames end just short of 0.3 s, so the last sample must still lie below the
    // target.
    for (int i = 0; i < 17; ++i) {
        Frames(1);
        seen.push_back(game->currentDisplayScore);
    }
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GT(seen.front(), 0);
    EXPECT_LT(seen.back(), 1000) << "still counting before 0.3 s";
    // The count runs on game time, which the pop-up stops. Without being finished here, a half-way
    // number would stand under the pop-up.
    sm->LoadPopup("Pause", false);
    Frames(1);
    EXPECT_EQ(game->Score->text, "1000") << "under a pop-up the score, never a number on the way";
    EXPECT_EQ(game->currentDisplayScore, 1000);
    sm->CloseAllNow();
    Frames(2);
    EXPECT_EQ(game->Score->text, "1000");
}

TEST_F(HudTest, BestScoreShowsOnlyWhenThereIsOne) {
    PlayFromHome();
    EXPECT_FALSE(game->Best->gameObject().activeSelf());
    GameData::SetHighestScore(12345);
    // Starting a new game is what makes the screen read the best score again.
    game->OnStartNewGame();
    EXPECT_TRUE(game->Best->gameObject().activeSelf());
    EXPECT_EQ(game->Best->text, "12345");
}

// The limit moves with the spawn range: by default index 2 is still offered and 3 is not, while a
// highest index of 14 moves the edge to between 4 and 5. An index of -1 means there is no
// candidate.
TEST_F(HudTest, ColourHammerIsOfferedOnlyForTheThreeLowestSpawnableNumbers) {
    struct Case {
        int highest;  // sets the spawn range; 0 keeps the default
        int index;
        bool shown;
        const char* text;
    };
    const Case cases[] = {
        {0, -1, false, ""}, {0, 0, true, "2"}, {0, 2, true, "8"}, {0, 3, false, ""},
        {14, 4, true, "32"}, {14, 5, false, ""},
    };
    for (const Case& c : cases) {
        // The controller is shared, so the range set by the previous case has to be reset first.
        BlockIndexController::instance()->Init();
        if (c.highest) BlockIndexController::instance()->OnHighestIndexChange(c.highest);
        game->UpdateButtonBooster(c.index);
        SCOPED_TRACE(c.index);
        EXPECT_EQ(game->HammerColor->gameObject().activeSelf(), c.shown);
        if (!c.shown) continue;
        // The label is 2 to the power index + 1, so index 2 reads 8 and index 4 reads 32.
        EXPECT_EQ(game->HammerColorBlockText->text, c.text);
        EXPECT_EQ(game->HammerColorBlockBackground->color, ColorForIndex(gm->BlockColors, c.index));
    }
}

// Each button looks at its own stock: one or more opens the booster, none opens the shop. The
// other stock is set differently in two cases to show that it has no say.
TEST_F(HudTest, BoosterButtonsOpenTheBoosterOrItsShopByStock) {
    PlayFromHome();
    struct Case {
        const char* handler;
        int hammers, colours;
        bool cubeOnBoard;
        Names opens;
    };
    const Case cases[] = {
        {"OnButtonHammerClicked", 1, 1, false, {"BoosterHammer"}},
        {"OnButtonHammerClicked", 0, 1, false, {"ShopHammer"}},
        {"OnBoosterColorClicked", 1, 0, true, {"ShopHammerColor"}},
        {"OnBoosterColorClicked", 1, 2, true, {"BoosterHammerColor"}},
    };
    for (const Case& c : cases) {
        GameData::IncreaseHammeQuanlity(c.hammers - GameData::BoosterHammerQuanlity());
        GameData::IncreaseBoosterColorQuanlity(c.colours - GameData::BoosterColorQuanlity());
        // The stocks were changed directly in the store, so the buttons are told to read them
        // again.
        game->UpdateBoosterHammerQuanlity();
        if (c.cubeOnBoard) {
            // The colour hammer needs a cube with a low number on the board, or its button would
            // not be there to press.
            gm->RestoreBlock({1, 0.5f, 0}, {0, 0, 0}, 1);
            gm->UpdateBoosterAvailability();
        }
        ASSERT_TRUE(Press("Game", c.handler)) << c.handler;
        Seconds(0.5f);
        EXPECT_EQ(Popups(), c.opens) << c.handler << " with " << c.hammers << "/" << c.colours;
        sm->CloseAllNow();
    }
    // The target set by the last press is the index of the cubes placed above.
    EXPECT_EQ(StateBoosterHammerColor::TerminatedIndex, 1);
    EXPECT_TRUE(game->HammerNOTAvailablePart->activeSelf() == (GameData::BoosterHammerQuanlity() <= 0));
}

TEST_F(HudTest, ColourHammerPressedWhenTheBoardNoLongerQualifiesOpensNothing) {
    PlayFromHome();
    game->HammerColor->gameObject().SetActive(true);  // shown for a board that has changed since
    // Emptied so that the message looked for below must come from this press.
    engine::Log::Reset();
    // The handler has to check the board again at the moment of the tap. Finding no target, it
    // hides the button and logs instead of opening a pop-up.
    game->OnBoosterColorClicked();
    Seconds(0.5f);
    EXPECT_TRUE(Popups().empty());
    EXPECT_FALSE(game->HammerColor->gameObject().activeSelf());
    EXPECT_TRUE(engine::Log::Contains("Some thing wrong with booster hammer color"));
}

// 12.3 is split into a full-size "12." and a small "3". Negative time is shown as zero, since the
// last frame can carry the timer past it.
TEST_F(HudTest, CountdownTextPutsTheTenthInASmallerSize) {
    EXPECT_EQ(StateGame::CountDownText(12.3f), "12.<size=20>3</size>");
    EXPECT_EQ(StateGame::CountDownText(30), "30.<size=20>0</size>");
    EXPECT_EQ(StateGame::CountDownText(0), "0.<size=20>0</size>");
    EXPECT_EQ(StateGame::CountDownText(-1), "0.<size=20>0</size>");
}

TEST_F(HudTest, ACoinFliesUpThenTheOfferRunsThirtySecondsOfGameTime) {
    PlayFromHome();
    gm->SetIsHasCoinOnBoard(true);
    OpenOffer();
    EXPECT_TRUE(game->CgPiggyBankVideo->blocksRaycasts);
    EXPECT_TRUE(gm->hooks.piggyBankVideoBlocksInput());
    EXPECT_FALSE(gm->IsHasCoinOnBoard());
    // The prize may differ from run to run, so its rules are checked and not one figure: a
    // multiple of ten from 50 to 200.
    EXPECT_EQ(game->piggyBankPrize % 10, 0);
    EXPECT_GE(game->piggyBankPrize, 50);
    EXPECT_LE(game->piggyBankPrize, 200);
    EXPECT_EQ(game->PiggyBankPrizeText->text, std::to_string(game->piggyBankPrize));
    EXPECT_FALSE(game->PiggyBankFreeVideo->interactable) << "no rewarded video without ads";
    // The booster bar takes a moment to reach the size that makes room for the offer.
    Seconds(0.4f);
    EXPECT_EQ(game->BoosterParent->sizeDelta, StateGame::kBoosterBarSizeWithOffer);

    sm->LoadPopup("Pause", false);
    // The rest of the countdown is remembered here. It serves to show that three seconds under a
    // pop-up cost nothing, and then to time the end.
    float left = game->piggyBankTimer;
    Seconds(3);
    EXPECT_FLOAT_EQ(game->piggyBankTimer, left) << "a pop-up stops the countdown";
    sm->CloseAllNow();
    // Checks on either side of the end: half a second before it the offer still runs, half a
    // second after it the offer is over.
    Seconds(left - 0.5f);
    EXPECT_TRUE(game->piggyBankStartCountDown);
    Seconds(1);
    EXPECT_FALSE(game->piggyBankStartCountDown);
    EXPECT_EQ(game->PiggyBankCountDownText->text, "0.<size=20>0</size>");
    EXPECT_FALSE(game->CgPiggyBankVideo->blocksRaycasts);
}

TEST_F(HudTest, WhenTheOfferEndsItsPrizeFliesIntoThePiggyBankAndCountsUp) {
    PlayFromHome();
    OpenOffer();
    int prize = game->piggyBankPrize;
    // Leaves a hundredth of a second on the timer, so the offer ends in the normal way without
    // waiting out the thirty seconds.
    game->piggyBankTimer = 0.01f;
    Frames(2);
    // The bank holds the prize before the diamonds arrive, so the animation is for show and losing
    // it would not cost the player anything.
    EXPECT_EQ(PiggyBankController::GetPiggybankProgress(), prize) << "stored at once";
    const ObjectTemplate* diamond = ScreensScene::DiamondTemplate();
    EXPECT_EQ(GPoolManager::instance()->SpawnedCount(diamond), 5);
    // The diamonds are on their way by now, and the button must still be behind the stored amount.
    Seconds(0.7f);
    int counting = std::stoi(game->PiggyBankButton->Progress->text);
    EXPECT_GE(counting, 0);
    EXPECT_LT(counting, prize) << "the button counts up after the diamonds";
    Seconds(1);
    EXPECT_EQ(game->PiggyBankButton->Progress->text, std::to_string(prize) + "/2000");
    EXPECT_EQ(GPoolManager::instance()->SpawnedCount(diamond), 0) << "diamonds went into the slot";
}

TEST_F(HudTest, AFullPiggyBankBouncesTheDiamondsAndStaysAtTwoThousand) {
    // Fills the bank before play starts, so whatever the offer pays would take it over its limit.
    PiggyBankController::IncreaseProgress(2000);
    PlayFromHome();
    OpenOffer();
    // Ends the offer directly with its prize paid. The stored amount must stay at 2000 instead of
    // becoming 2000 plus the prize.
    game->HidePiggyFreeCoin(true);
    const ObjectTemplate* diamond = ScreensScene::DiamondTemplate();
    Seconds(0.9f);
    EXPECT_EQ(GPoolManager::instance()->SpawnedCount(diamond), 5) << "bouncing off, not in";
    Seconds(1);
    EXPECT_EQ(GPoolManager::instance()->SpawnedCount(diamond), 0);
    EXPECT_EQ(PiggyBankController::GetPiggybankProgress(), 2000);
    EXPECT_EQ(game->PiggyBankButton->Progress->text, "2000/2000");
}

TEST_F(HudTest, ANewGameClosesTheOfferWithoutPayingIntoThePiggyBank) {
    PlayFromHome();
    OpenOffer();
    // Restarts while the offer is still open, which must drop the prize. The two seconds
    // afterwards would be long enough for a payment or its diamonds to show.
    gm->Restart();
    Seconds(2);
    EXPECT_FALSE(game->piggyBankStartCountDown);
    EXPECT_EQ(game->CgPiggyBankVideo->alpha, 0);
    EXPECT_EQ(PiggyBankController::GetPiggybankProgress(), 0);
    EXPECT_EQ(game->BoosterParent->sizeDelta, StateGame::kBoosterBarSize);
}

// The same button has two jobs. While an offer is up it plays the video, and otherwise it opens
// the piggy bank.
TEST_F(HudTest, ThePiggyButtonWatchesTheVideoWhileTheOfferShows) {
    std::vector<std::string> asked;
    services->showRewardVideo = [&asked](Services::AdResult done,
                                                       const std::string& reason) {
        asked.push_back(reason);
        done(true);
    };
    PlayFromHome();
    OpenOffer();
    // Read before the press, because the same figure is then expected twice: as coins at once and
    // as progress in the bank.
    int prize = game->piggyBankPrize;
    ASSERT_TRUE(Press("Game", "OnPiggyBankClicked"));
    EXPECT_EQ(asked, Names{"FreeCoinPiggy"});
    EXPECT_EQ(GameData::GetGem(), prize);
    EXPECT_FALSE(game->piggyBankStartCountDown);
    Seconds(2);
    EXPECT_EQ(PiggyBankController::GetPiggybankProgress(), prize) << "the prize also goes in";
    ASSERT_TRUE(Press("Game", "OnPiggyBankClicked"));
    Seconds(0.5f);
    EXPECT_EQ(Popups(), Names{"PiggyBank"}) << "without an offer the button opens the bank";
}

}  // namespace
}  // namespace pellix::testing
