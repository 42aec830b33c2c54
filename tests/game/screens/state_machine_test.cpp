// The screen state machine: the pop-up stack, the time scale it holds, the
// input shield, the back key and the general interstitial clock.

#include "screens_fixture.h"

#include <algorithm>
#include <map>
#include <optional>

#include "game/persistence/game_data.h"
#include "game/board/block.h"
#include "game/screens/coin_holder.h"
#include "game/screens/piggy_bank_button.h"
#include "game/ads/piggy_bank_controller.h"
#include "game/screens/state_game.h"

namespace pellix::testing {
namespace {

using Names = std::vector<std::string>;

// Tests start from a booted game with Home open over the Game state. Many wait half a second
// first, so that Home's opening is over before they act.
class StateMachineTest : public ScreensTest {};

TEST_F(StateMachineTest, LaunchLiesUnderHomeWithTimeAndTheGeneralClockStill) {
    EXPECT_EQ(sm->CurrentStateName(), "Game");
    EXPECT_EQ(Popups(), Names{"Home"});
    // Frames go by for three seconds, yet game time reads 0 afterwards, because the time scale is
    // 0 while Home is open.
    Seconds(3);
    EXPECT_EQ(engine::Time::timeScale(), 0);
    EXPECT_EQ(engine::Time::time(), 0);
    EXPECT_EQ(sm->IntersGeneralTimeCounter(), 0);
    EXPECT_FALSE(gm->IsStarted());
}

TEST_F(StateMachineTest, ClosingTheLastPopupRestoresTimeWhenItsWaitEndsNotAtTheCall) {
    Seconds(0.5f);
    sm->ExitPopUp();
    EXPECT_EQ(engine::Time::timeScale(), 0);
    EXPECT_TRUE(sm->IsShieldOn());
    // At 60 frames a second, 20 frames are 0.33 s and the 10 below bring the total to 0.5 s, so
    // the closing must end between those two points. The pop-up stays listed, the shield stays on
    // and time stays frozen until then.
    Frames(20);  // a third of a second: still closing
    EXPECT_EQ(Popups(), Names{"Home"});
    EXPECT_EQ(engine::Time::timeScale(), 0);
    Frames(10);
    EXPECT_TRUE(Popups().empty());
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_FALSE(sm->IsShieldOn());
}

TEST_F(StateMachineTest, ExitThenLoadKeepsTimeFrozenThroughoutAndLeavesOnlyTheNewOne) {
    Seconds(0.5f);
    sm->ExitPopUp();
    // Loaded while Home is still closing, so the two overlap. Looking at every frame of the next
    // second catches a thaw of even a single frame at the handover, which a check at the end would
    // miss.
    sm->LoadPopup("GameOver", true);
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        ASSERT_EQ(engine::Time::timeScale(), 0) << "frame " << i;
    }
    EXPECT_EQ(Popups(), Names{"GameOver"});
}

TEST_F(StateMachineTest, ANamedHoldKeepsTimeStillUnderAndAfterThePopups) {
    Seconds(0.5f);
    sm->HoldTime("advert", true);
    sm->HoldTime("advert", true);  // one hold, whatever the count of calls
    sm->ExitPopUp();
    Seconds(1);
    ASSERT_TRUE(Popups().empty());
    EXPECT_EQ(engine::Time::timeScale(), 0) << "the advert still holds game time";
    EXPECT_EQ(sm->TimeHolders(), Names{"advert"});
    sm->LoadPopup("Pause", true);
    // Pause already holds time when the advert lets go, so the scale has no moment at 1 between
    // the two holders.
    sm->HoldTime("advert", false);
    EXPECT_EQ(engine::Time::timeScale(), 0) << "the pause pop-up holds it now";
    sm->HoldTime("loading", true);
    // The named hold is listed ahead of the pop-up, although Pause was opened before "loading" was
    // taken.
    EXPECT_EQ(sm->TimeHolders(), (Names{"loading", "Pause"}));
    sm->HoldTime("loading", false);
    sm->ExitPopUp();
    Seconds(1);
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_FALSE(sm->IsTimeHeld());
}

TEST_F(StateMachineTest, APopupThatLetsTimeRunHoldsItNoLongerWhileItCloses) {
    Seconds(0.5f);
    sm->ExitPopUp();
    sm->LoadPopup("BoosterHammer", true);
    Seconds(1);
    GameState* booster = sm->FindPopupByName("BoosterHammer");
    // Gives up this pop-up's hold while it is still showing, so the scale goes to 1 with the stack
    // not empty.
    sm->LetTimeRun(booster);
    EXPECT_EQ(engine::Time::timeScale(), 1) << "at the moment it removes cubes";
    sm->ExitPopUp();
    // Five frames fall well inside the closing, which lasts more than 20, so the pop-up is still
    // listed while time is checked.
    Frames(5);
    EXPECT_EQ(Popups(), Names{"BoosterHammer"});
    EXPECT_EQ(engine::Time::timeScale(), 1) << "its closing does not freeze play again";
    Seconds(1);
    EXPECT_EQ(engine::Time::timeScale(), 1);
    // Opened again, it holds game time as any pop-up does.
    sm->LoadPopup("BoosterHammer", true);
    EXPECT_EQ(engine::Time::timeScale(), 0);
    sm->LetTimeRun(booster);
    sm->LoadPopup("Shop", true);
    EXPECT_EQ(engine::Time::timeScale(), 0) << "a pop-up above holds it";
    // The hammer pop-up is still open below but gave up its hold, so Shop is the only holder
    // named.
    EXPECT_EQ(sm->TimeHolders(), Names{"Shop"});
}

TEST_F(StateMachineTest, ClosingAllLeavesTimeAsItFoundItUntilItsCallerLetsGo) {
    struct Case {
        bool letRunFirst;
        float scaleAfter;
    };
    // In the first round both pop-ups hold time, so the scale is 0 before the exit and stays 0
    // with the stack empty, kept there by kClosedAllHold. In the second round both let time run
    // first, so it is 1 before and after.
    for (Case c : {Case{false, 0}, Case{true, 1}}) {
        SCOPED_TRACE(c.letRunFirst ? "time running" : "time held");
        // Clears Home in the first round, so that only Pause and Shop are open when time is
        // measured.
        sm->CloseAllNow();
        sm->LoadPopup("Pause", true);
        sm->LoadPopup("Shop", true);
        Seconds(0.5f);
        if (c.letRunFirst)
            for (GameState* p : sm->ShowingPopups()) sm->LetTimeRun(p);
        sm->ExitPopUpAll();
        Seconds(0.5f);
        EXPECT_TRUE(Popups().empty());
        EXPECT_EQ(engine::Time::timeScale(), c.scaleAfter);
        // Letting go brings the first round from 0 to 1. In the second round time already runs,
        // and the same call leaves it at 1.
        sm->HoldTime(StateManager::kClosedAllHold, false);
        EXPECT_EQ(engine::Time::timeScale(), 1);
    }
    // Left held, the next pop-up to close sets time back by the usual rule.
    sm->LoadPopup("Pause", true);
    Seconds(0.5f);
    sm->ExitPopUpAll();
    Seconds(0.5f);
    sm->LoadPopup("Shop", true);
    Seconds(0.5f);
    // Nobody released kClosedAllHold after the exit above, so the scale of 1 below shows that an
    // ordinary close drops that hold as well.
    sm->ExitPopUp();
    Seconds(0.5f);
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

TEST_F(StateMachineTest, TwoExitsInOneFrameCloseOnePopup) {
    sm->LoadPopup("Pause", true);
    Seconds(0.5f);
    sm->ExitPopUp();
    // Comes while Pause is still closing and has no effect. Were it passed on to the next pop-up,
    // Home would close too and the scale would end at 1 instead of 0.
    sm->ExitPopUp();
    Seconds(1);
    EXPECT_EQ(Popups(), Names{"Home"});
    EXPECT_EQ(engine::Time::timeScale(), 0);
}

// A pop-up closing itself late (after a delay or an advert's answer) closes
// itself, not the one opened above it meanwhile, and only while it shows.
TEST_F(StateMachineTest, APopupClosedByNameLeavesTheOneAboveIt) {
    sm->LoadPopup("Pause", true);
    Seconds(0.5f);
    GameState* home = sm->FindPopupByName("Home");
    sm->ExitPopUp(*home);
    // A repeat during Home's own closing must not fall through to Pause, which is on top of the
    // stack.
    sm->ExitPopUp(*home);
    Seconds(1);
    EXPECT_EQ(Popups(), Names{"Pause"});
    EXPECT_TRUE(sm->FindPopupByName("Pause")->Canvas()->enabled());
    EXPECT_EQ(engine::Time::timeScale(), 0) << "the pause still holds time";
    sm->ExitPopUp(*home);
    Seconds(1);
    EXPECT_EQ(Popups(), Names{"Pause"}) << "closing one that is not showing changes nothing";
}

TEST_F(StateMachineTest, ReopeningAnOpenPopupChangesNothingButRefreshesCountersAndPiggyButtons) {
    Seconds(0.5f);
    GameData::IncreaseGem(50);
    PiggyBankController::IncreaseProgress(300);
    auto* game = Screen<StateGame>("Game");
    // The balance is already 50 here, but the counter keeps its old text until a pop-up is loaded.
    // The load below does that refresh even though Home is already open.
    EXPECT_EQ(game->CoinHolder->CoinValue->text, "0");
    sm->LoadPopup("Home", true);
    EXPECT_EQ(Popups(), Names{"Home"});
    EXPECT_FALSE(sm->IsShieldOn()) << "no second opening ran";
    EXPECT_EQ(game->CoinHolder->CoinValue->text, "50");
    EXPECT_EQ(game->PiggyBankButton->Progress->text, "300/2000");
}

TEST_F(StateMachineTest, EmptyStackExitWarnsAndTouchesNeitherShieldNorTime) {
    sm->CloseAllNow();
    engine::Log::Reset();
    // The shield is raised by hand so that finding it still on at the end proves that neither exit
    // ran a closing, which would have turned it off.
    sm->EnableShield();
    sm->ExitPopUp();
    sm->ExitPopUpAll();
    Seconds(0.5f);
    EXPECT_TRUE(engine::Log::Contains("NO CURRENT POP-UP"));
    EXPECT_TRUE(sm->IsShieldOn());
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

TEST_F(StateMachineTest, TheShieldStopsFingersWhileAPopupOpens) {
    sm->CloseAllNow();
    sm->LoadPopup("Pause", false);
    // The pause pop-up's resume button is under the finger, but the opening
    // is not over: the shield takes the touch.
    Frames(5);
    // Press refuses because the shield covers the button. TapOver then sends the touch to the same
    // spot regardless, and Pause still being open a second later shows that the shield swallowed
    // it.
    EXPECT_FALSE(Press("Pause", "OnCloseClicked"));
    ASSERT_TRUE(TapOver("Pause", "OnCloseClicked"));
    Seconds(1);
    EXPECT_EQ(Popups(), Names{"Pause"});
    ASSERT_TRUE(Press("Pause", "OnCloseClicked"));
    Seconds(1);
    EXPECT_TRUE(Popups().empty());
}

TEST_F(StateMachineTest, ACoveringPopupTakesTheFingerFromTheOneBelow) {
    Seconds(0.5f);
    sm->LoadPopup("Shop", true);
    Seconds(0.5f);
    // The tap goes to where Home's play button lies under Shop. Had it got through, Home would
    // have closed and the round would have started.
    ASSERT_TRUE(TapOver("Home", "OnPlayClick"));
    Seconds(1);
    EXPECT_EQ(Popups(), (Names{"Home", "Shop"}));
    EXPECT_FALSE(gm->IsStarted());
}

/// Whether `o` lies in the hierarchy under `root`.
bool Within(const engine::GameObject& o, const engine::GameObject& root) {
    // The walk begins at the object itself, so root counts as lying within itself.
    for (const engine::Transform* t = &o.transform(); t; t = t->parent())
        if (&t->gameObject() == &root) return true;
    return false;
}

/// A point where the finger lands on the pop-up's backdrop and on nothing of
/// its own, found by hit testing a grid.
std::optional<engine::Vec2> BackdropPoint(const GameState& popup) {
    engine::ui::UiSystem* ui = engine::ui::UiSystem::Current();
    // Points lie 80 apart, starting 40 in from the edge: x runs from 40 to 1000 and y from 40 to
    // 1880, which makes 13 by 24, or 312 points. The first match is returned. A hit on a child of
    // the pop-up does not count, since the graphic hit must be the background itself.
    for (float y = 40; y < 1920; y += 80)
        for (float x = 40; x < 1080; x += 80)
            if (ui->Raycast({x, y}) == popup.background) return engine::Vec2{x, y};
    return std::nullopt;
}

TEST_F(StateMachineTest, EveryOpenPopupTakesTheFingerFromTheBoardAndTheHudBelowIt) {
    PlayFromHome();
    Seconds(0.5f);
    std::vector<engine::ui::Button*> hud;
    for (const char* h : {"OnPauseClicked", "OnShopClicked", "OnButtonHammerClicked",
                          "OnPiggyBankClicked"})
        if (auto* b = FindButton("Game", h)) hud.push_back(b);
    // A handler that is not found is left out of the list, so without this check its button would
    // go untested unnoticed.
    ASSERT_EQ(hud.size(), 4u);
    auto* ui = engine::ui::UiSystem::Current();
    engine::Vec2 last{};
    for (GameState* p : sm->popups) {
        SCOPED_TRACE(p->Name());
        // Each pop-up is opened alone, so whatever stops the finger belongs to it and not to one
        // left from the round before.
        sm->CloseAllNow();
        sm->LoadPopup(p->Name(), true);
        Seconds(0.5f);
        std::optional<engine::Vec2> at = BackdropPoint(*p);
        ASSERT_TRUE(at) << "no point of the screen lands on the backdrop";
        last = *at;
        // The block waiting to be fired is remembered before the drag. Afterwards it must be at
        // its starting x, still be the waiting one, and the number of blocks must be unchanged.
        Block* waiting = gm->CurrentInitBlock();
        ASSERT_NE(waiting, nullptr);
        size_t blocks = gm->Blocks().size();
        engine::Input::PointerDown(*at);
        engine::Input::PointerMove(*at + engine::Vec2{150, 0});
        EXPECT_FLOAT_EQ(waiting->transform().position().x, gm->InitPos.x) << "aimed from under it";
        engine::Input::PointerUp();
        Frames(1);
        EXPECT_EQ(gm->CurrentInitBlock(), waiting) << "fired from under it";
        EXPECT_EQ(gm->Blocks().size(), blocks);
        EXPECT_EQ(Popups(), Names{p->Name()});
        for (engine::ui::Button* b : hud) {
            // Casts at the centre of each HUD button; the graphic hit must belong to the open
            // pop-up, or a finger could reach the button through it.
            engine::ui::Graphic* hit = ui->Raycast(ui->ToScreen(*b->gameObject()
                                                                     .GetComponent<engine::ui::RectTransform>())
                                                       .Center());
            ASSERT_NE(hit, nullptr);
            EXPECT_TRUE(Within(hit->gameObject(), p->gameObject()))
                << b->handlerName << " is reached through " << p->Name();
        }
    }
    // Uncovered, the same drag from the last point aims and fires.
    sm->CloseAllNow();
    // Without this counter-check the loop above could pass merely because the drag never fires
    // anything.
    size_t blocks = gm->Blocks().size();
    engine::Input::PointerDown(last);
    engine::Input::PointerMove(last + engine::Vec2{150, 0});
    engine::Input::PointerUp();
    EXPECT_EQ(gm->Blocks().size(), blocks + 1);
    // A drag of 150 at 0.012 world units each moves the aim by 1.8, so the fired block stands 1.8
    // to the right of InitPos.x.
    EXPECT_NEAR(gm->Blocks().back()->transform().position().x, gm->InitPos.x + 150 * 0.012f, 1e-3);
}

TEST_F(StateMachineTest, UnderHomeAtLaunchTheHudButtonsDoNotRespond) {
    Seconds(0.5f);
    for (const char* h : {"OnPauseClicked", "OnButtonHammerClicked", "OnPiggyBankClicked"}) {
        ASSERT_TRUE(TapOver("Game", h));
        // Long enough for a pop-up to open, so one set off by the tap would be in the list by now.
        Seconds(0.6f);
        EXPECT_EQ(Popups(), Names{"Home"}) << h;
    }
}

TEST_F(StateMachineTest, TheBackKeyDoesNothingAnywhere) {
    Seconds(0.5f);
    engine::Input::KeyDown("escape");
    Seconds(1);
    EXPECT_EQ(Popups(), Names{"Home"});
    sm->CloseAllNow();
    engine::Input::KeyDown("escape");
    Seconds(1);
    EXPECT_TRUE(Popups().empty());
    EXPECT_EQ(sm->CurrentStateName(), "Game");
}

TEST_F(StateMachineTest, GeneralClockCountsUnfrozenPlayAndPassesItsThresholdStrictly) {
    PlayFromHome();
    sm->ResetInterGeneralTimerCounter();
    Seconds(2);
    float counted = sm->IntersGeneralTimeCounter();
    EXPECT_NEAR(counted, 2, 0.02f);
    sm->LoadPopup("Pause", true);
    Seconds(5);
    // The frames after this are stepped one by one, stopping as soon as the stack is empty. A
    // fixed wait would let play time be counted and break the equality below.
    sm->ExitPopUp();
    while (!Popups().empty()) Frames(1);
    EXPECT_FLOAT_EQ(sm->IntersGeneralTimeCounter(), counted) << "pop-up time does not count";
    // The interval is set to exactly the time counted, about 2 s. Equal gives false, and one more
    // frame of play takes the counter past it.
    services->timeBetween2IntersGeneral = [counted] { return counted; };
    EXPECT_FALSE(sm->CanShowInterGeneral()) << "equal is not past";
    Frames(1);
    EXPECT_TRUE(sm->CanShowInterGeneral());
    services->timeBetween2IntersGeneral = {};
    // With the service function cleared the 30 s default applies, and about 2 s of play is far
    // below it.
    EXPECT_FALSE(sm->CanShowInterGeneral()) << "the default interval is 30 s";
}

TEST_F(StateMachineTest, BadNamesAreLoggedAndChangeNothing) {
    Seconds(0.5f);
    sm->LoadPopup("Nowhere", true);
    sm->LoadState("Game");
    Seconds(0.5f);
    EXPECT_TRUE(engine::Log::Contains("LoadPopup: no pop-up is named 'Nowhere'"));
    EXPECT_TRUE(engine::Log::Contains("Game")) << "switching to the current state logs its name";
    EXPECT_EQ(Popups(), Names{"Home"});
    EXPECT_EQ(sm->CurrentStateName(), "Game");
}

// Every counter lies in one place; over the game, with any pop-up or two
// open, exactly one shows: the top screen's own, or the in-game one.
TEST_F(StateMachineTest, OneCoinCounterShowsWhateverIsOpen) {
    CoinHolder* hud = Screen<StateGame>("Game")->CoinHolder;
    Seconds(0.5f);
    // The in-game counter's place is the reference that every pop-up's counter is compared with.
    const engine::Rect place = OnScreen(*hud);
    sm->CloseAllNow();
    for (const Names& stack : {Names{"Continue"}, Names{"Continue", "Shop"}, Names{"GameOver"},
                               Names{"EndWithHighScore"}, Names{"StartFrom"}, Names{"Home"},
                               Names{"ShopHammer"}, Names{"ShopHammerColor"}, Names{"Pause"},
                               Names{"Continue", "Pause"}}) {
        SCOPED_TRACE(stack.back());
        for (const std::string& name : stack) {
            sm->LoadPopup(name, false);
            Seconds(0.5f);
        }
        // Names are listed from the bottom up, so the last one in the stack is the screen on top.
        ASSERT_EQ(Popups(), stack);
        std::vector<CoinHolder*> seen = VisibleCoinCounters();
        ASSERT_EQ(seen.size(), 1u);
        engine::Rect at = OnScreen(*seen[0]);
        EXPECT_FLOAT_EQ(at.x, place.x);
        EXPECT_FLOAT_EQ(at.y, place.y);
        sm->ExitPopUp();
        Seconds(0.5f);
        EXPECT_EQ(VisibleCoinCounters().size(), 1u) << "after the top one closed";
        sm->CloseAllNow();
        // With nothing open, the one counter left must be the in-game one itself, not just one in
        // the same place.
        EXPECT_EQ(VisibleCoinCounters(), std::vector<CoinHolder*>{hud});
    }
}

TEST_F(StateMachineTest, EveryPopupNameOpensSomethingThatCloses) {
    // Pop-ups without a close button are left the way a player leaves them;
    // some hand over to the next pop-up, which is fine here.
    const std::map<std::string, std::string> leave = {
        {"Continue", "OnNothanksClicked"}, {"GameOver", "OnRestartClicked"},
        {"EndWithHighScore", "OnClaimClicked"}, {"Terminate", "OnContinueClick"},
        {"StartFrom", "OnStartClicked"}, {"Compliment", "OnNoThanksClicked"},
        {"Rating", "OnLaterClicked"}};
    sm->CloseAllNow();
    // With no boosters in stock a shop's close leads nowhere else.
    GameData::IncreaseHammeQuanlity(-GameData::BoosterHammerQuanlity());
    // Adding the negative of the current stock brings it to zero: 3 and -3 give 0.
    GameData::IncreaseBoosterColorQuanlity(-GameData::BoosterColorQuanlity());
    for (GameState* p : sm->popups) {
        sm->LoadPopup(p->Name(), true);
        Seconds(0.5f);
        ASSERT_EQ(Popups(), Names{p->Name()});
        auto it = leave.find(p->Name());
        // For pop-ups not in the map the close handlers are tried in turn, and the first press
        // that succeeds ends the search, so just one button is tapped.
        if (it != leave.end())
            ASSERT_TRUE(Press(p->Name(), it->second)) << p->Name();
        else
            ASSERT_TRUE(Press(p->Name(), "OnCloseClicked") || Press(p->Name(), "OnCloseClick") ||
                        Press(p->Name(), "OnPlayClick"))
                << p->Name();
        Seconds(2.0f);
        Names now = Popups();
        // Only this pop-up's own name is counted, since its button may have opened another one,
        // which the next line clears away.
        EXPECT_EQ(std::count(now.begin(), now.end(), p->Name()), 0) << p->Name();
        sm->CloseAllNow();
    }
}

}  // namespace
}  // namespace pellix::testing
