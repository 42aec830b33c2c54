// The hammer and colour hammer pop-ups and their two shops: picking with the
// camera ray, what is charged and when, the hand-over from a shop to its
// booster, rewarded videos, and taps that must reach nothing.

#include "screens_fixture.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/renderer.h"
#include "engine/time.h"
#include "game/persistence/game_data.h"
#include "game/scenes/game_scene.h"
#include "game/screens/coin_holder.h"
#include "game/screens/shop_hammer.h"
#include "game/screens/shop_hammer_color.h"
#include "game/screens/state_booster_hammer.h"
#include "game/screens/state_booster_hammer_color.h"
#include "game/screens/state_game.h"

namespace pellix::testing {
namespace {

using Names = std::vector<std::string>;

// Each test starts in a running round, because SetUp plays on from the home pop-up. The helpers
// bring the board, the stocks and the coins to exact figures and read back highlights, logged
// events and open pop-ups, so a test can compare the state before and after a tap.
class BoostersTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        PlayFromHome();
    }
    /// A resting cube on the floor of the pit.
    Block* Place(int index, float x, float y = 0.5f) {
        // The new cube is read back as the last entry of Blocks(), so this holds as long as
        // RestoreBlock appends. Height 0.5 is the default that rests a cube on the floor.
        gm->RestoreBlock({x, y, 0}, {0, 0, 0}, index);
        return gm->Blocks().back();
    }
    // Projects the cube's centre through the main camera for the headless window size, giving the
    // point a finger would touch. The result fits that size alone; a test that draws into another
    // window has to project for itself.
    static engine::Vec2 ScreenOf(const Block* b) {
        return engine::Renderer::WorldToScreen(GameScene::MainCamera(), GameApp::kHeadlessWidth,
                                               GameApp::kHeadlessHeight, b->transform().position());
    }
    // Compares addresses and does not look inside the cube, so it can be asked about a cube that
    // has already been taken off the board.
    bool OnBoard(const Block* b) const {
        const auto& all = gm->Blocks();
        return std::find(all.begin(), all.end(), b) != all.end();
    }
    static bool Lit(const Block* b) { return b->Outline->outlineEnabled; }
    // Counts highlights over the whole board, which catches a cube that was lit by mistake as well
    // as one that was missed.
    int Lit() const {
        return static_cast<int>(std::count_if(gm->Blocks().begin(), gm->Blocks().end(),
                                              [](const Block* b) { return Lit(b); }));
    }
    // Passes the difference between the wanted and the current stock, so the result does not
    // depend on what an earlier loop pass left behind: with 3 hammers in stock, SetStock(1, 0)
    // adds -2.
    static void SetStock(int hammers, int colour) {
        GameData::IncreaseHammeQuanlity(hammers - GameData::BoosterHammerQuanlity());
        GameData::IncreaseBoosterColorQuanlity(colour - GameData::BoosterColorQuanlity());
    }
    // Works by difference like SetStock, and writes to GameData directly instead of going through
    // a CoinHolder.
    static void SetCoins(int coins) { GameData::IncreaseGem(coins - GameData::GetGem()); }
    int Events(const std::string& name) const {
        return static_cast<int>(std::count_if(services->events.begin(), services->events.end(),
                                              [&](const auto& e) { return e.first == name; }));
    }
    // Needs a screen without pop-ups, since the check wants the named one to be the sole entry.
    // The half second lets the opening finish. A failed ASSERT here returns from this helper, not
    // from the test that called it.
    void Open(const std::string& name) {
        sm->LoadPopup(name, true);
        Seconds(0.5f);
        ASSERT_EQ(Popups(), Names{name});
    }
};

// Holding and sliding only moves the highlight; the charge, the event and the removal all belong
// to the lift.
TEST_F(BoostersTest, TheHighlightFollowsTheFingerAndLiftingSmashesTheCubeUnderIt) {
    Block* first = Place(2, -1);
    Block* second = Place(5, 1);
    Frames(2);
    SetStock(2, 0);
    ASSERT_TRUE(Press("Game", "OnButtonHammerClicked"));
    Seconds(0.5f);
    ASSERT_EQ(Popups(), Names{"BoosterHammer"});

    // No frame passes between these pointer calls and their checks, so the highlight has to change
    // while the input is being handled and not in a later update.
    engine::Input::PointerDown(ScreenOf(first));
    EXPECT_TRUE(Lit(first));
    engine::Input::PointerMove(ScreenOf(second));
    EXPECT_FALSE(Lit(first));
    EXPECT_TRUE(Lit(second));
    EXPECT_EQ(Events("useHammer"), 0) << "nothing is charged before the finger lifts";
    engine::Input::PointerUp();

    // The cube smashed is the one under the finger at the lift, not the one first touched.
    EXPECT_FALSE(OnBoard(second));
    EXPECT_TRUE(OnBoard(first));
    EXPECT_FALSE(Lit(first));
    EXPECT_EQ(GameData::BoosterHammerQuanlity(), 1);
    EXPECT_EQ(Events("useHammer"), 1);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f) << "play resumes as the cube goes, not after the close";
    // The HUD number is checked before any time passes, so it must be refreshed by the use itself.
    EXPECT_EQ(Screen<StateGame>("Game")->HammerQuanlity->text, "1");
    Seconds(0.5f);
    EXPECT_TRUE(Popups().empty());
    EXPECT_EQ(gm->Blocks().size(), 1u);
}

// Guards against picking that assumes the phone's size: the same cube lies at other pixel
// coordinates in a 700 by 960 window.
TEST_F(BoostersTest, PickingFollowsTheSizeOfTheWindowDrawnInto) {
    Block* left = Place(2, -1);
    Block* right = Place(5, 1);
    Frames(2);
    // A window half the phone's size and wider, as on a desktop.
    std::string error;
    auto window = engine::Renderer::CreateHeadless(700, 960, &error);
    ASSERT_TRUE(window) << error;
    // Drawing one image into the new window has to come before the taps, because picking takes its
    // size from the window last drawn into.
    app_->Render(*window);
    Open("BoosterHammer");
    // The counterpart of ScreenOf for this window. ScreenOf would give coordinates for the
    // headless phone size and miss the cubes.
    auto at = [](const Block* b) {
        return engine::Renderer::WorldToScreen(GameScene::MainCamera(), 700, 960,
                                               b->transform().position());
    };
    engine::Input::PointerDown(at(right));
    EXPECT_TRUE(Lit(right));
    engine::Input::PointerMove(at(left));
    EXPECT_TRUE(Lit(left));
    EXPECT_FALSE(Lit(right));
    engine::Input::PointerUp();
    EXPECT_FALSE(OnBoard(left));
    EXPECT_TRUE(OnBoard(right));
}

// Covers two ways to lift over nothing: a drag that starts on a cube and leaves it, and a tap that
// was over empty space from the start. In both cases the pop-up must stay open for another try.
TEST_F(BoostersTest, LiftingOverEmptySpaceClearsThePickAndChargesNothing) {
    Block* cube = Place(2, -1);
    Frames(2);
    SetStock(1, 0);
    Open("BoosterHammer");
    // Remembered so that the end of the test can tell whether a tap leaked through to play and
    // shot this cube.
    Block* waiting = gm->CurrentInitBlock();
    // Down on the cube, then off it over the empty pit, and up there.
    engine::Input::PointerDown(ScreenOf(cube));
    ASSERT_TRUE(Lit(cube));
    engine::Input::PointerMove({540, 700});
    EXPECT_FALSE(Lit(cube));
    engine::Input::PointerUp();
    // A plain tap on nothing.
    engine::Input::PointerDown({540, 700});
    engine::Input::PointerUp();
    Seconds(0.5f);
    EXPECT_TRUE(OnBoard(cube));
    EXPECT_FALSE(Lit(cube));
    EXPECT_EQ(GameData::BoosterHammerQuanlity(), 1);
    EXPECT_EQ(Events("useHammer"), 0);
    EXPECT_EQ(Popups(), Names{"BoosterHammer"});
    EXPECT_EQ(gm->CurrentInitBlock(), waiting) << "the tap did not shoot the waiting cube";
    // Blocks() does not count the waiting cube, so one entry means just the cube placed above.
    EXPECT_EQ(gm->Blocks().size(), 1u);
}

// A merging pair is already on its way to becoming one cube, so the hammer must neither light nor
// remove either half, nor charge for trying.
TEST_F(BoostersTest, ACubeThatIsMergingCannotBePicked) {
    // Equal numbers one unit apart touch and begin to merge without a shot.
    Block* a = Place(3, -1);
    Block* b = Place(3, 0);
    SetStock(1, 0);
    // Stops at the first frame in which the merge is running, so that the pop-up catches it before
    // it ends. The limit of ten frames turns a merge that does not start into a failed check
    // instead of an endless loop.
    for (int i = 0; i < 10 && !a->IsMatching(); ++i) Frames(1);
    ASSERT_TRUE(a->IsMatching() && b->IsMatching()) << "the pair did not start merging";
    // The pop-up freezes the merge half way.
    sm->LoadPopup("BoosterHammer", true);
    Seconds(0.5f);
    // One of the two keeps its collider while both slide together.
    for (Block* half : {a, b}) {
        // Both halves are tried, so the test does not depend on which of them keeps its collider.
        engine::Input::PointerDown(ScreenOf(half));
        EXPECT_FALSE(Lit(half));
        engine::Input::PointerUp();
    }
    EXPECT_EQ(GameData::BoosterHammerQuanlity(), 1);
    EXPECT_EQ(Events("useHammer"), 0);
    EXPECT_EQ(Popups(), Names{"BoosterHammer"});
}

// Opens the colour hammer twice on the same board. The first opening is closed unused and must
// leave no trace; the second is used and must remove exactly the cubes that were lit.
TEST_F(BoostersTest, TheColourHammerClosedUnusedClearsItsHighlightsAndUsedRemovesThoseCubes) {
    // Along the row the indexes run 0, 3, 0, 3, 0, so no two equal cubes are neighbours and
    // nothing merges before the hammer is used.
    Block* small[] = {Place(0, -2), Place(0, 0), Place(0, 2)};
    Block* other = Place(3, -1);
    Place(3, 1);
    Frames(2);
    // Makes the HUD work out the colour hammer's target from the cubes just placed. The press
    // further down relies on the button being offered for index 0.
    gm->UpdateBoosterAvailability();
    SetStock(0, 2);

    ASSERT_TRUE(Press("Game", "OnBoosterColorClicked"));
    Seconds(0.5f);
    ASSERT_EQ(Popups(), Names{"BoosterHammerColor"});
    EXPECT_EQ(StateBoosterHammerColor::TerminatedIndex, 0);
    // A cube of index i shows 2 to the power i + 1, so index 0 reads "2".
    EXPECT_EQ(Screen<StateBoosterHammerColor>("BoosterHammerColor")->TextTerminatedBlock->text, "2");
    // The count of three together with the loop below proves that the index 3 cubes stayed dark.
    EXPECT_EQ(Lit(), 3);
    for (Block* b : small) EXPECT_TRUE(Lit(b));
    ASSERT_TRUE(Press("BoosterHammerColor", "OnCloseClicked"));
    Seconds(0.5f);
    EXPECT_TRUE(Popups().empty());
    EXPECT_EQ(Lit(), 0);
    EXPECT_EQ(GameData::BoosterColorQuanlity(), 2);
    EXPECT_EQ(gm->Blocks().size(), 5u);

    ASSERT_TRUE(Press("Game", "OnBoosterColorClicked"));
    Seconds(0.5f);
    // Time runs again within the tap itself. The second call below goes straight to the handler,
    // so it must be turned down there and not by a button that has stopped taking taps.
    ASSERT_TRUE(Press("BoosterHammerColor", "OnActionClick"));
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    // A second tap in the same opening uses nothing more.
    Screen<StateBoosterHammerColor>("BoosterHammerColor")->OnActionClick();
    Seconds(0.5f);
    EXPECT_TRUE(Popups().empty());
    for (Block* b : small) EXPECT_FALSE(OnBoard(b));
    EXPECT_TRUE(OnBoard(other));
    // Five cubes less the three of index 0 leave two. The stock falls from 2 to 1, because an
    // opening costs one hammer however many cubes it removes.
    EXPECT_EQ(gm->Blocks().size(), 2u);
    EXPECT_EQ(GameData::BoosterColorQuanlity(), 1);
    EXPECT_EQ(Events("userColorHammer"), 1);
    EXPECT_EQ(Screen<StateGame>("Game")->BoosterColorQuanlity->text, "1");
}

// Pairs a shop's pop-up name with the getter for the stock it sells, so one test body can run over
// both shops.
struct ShopCase {
    const char* name;
    int (*stock)();
};
const ShopCase kShops[] = {{"ShopHammer", &GameData::BoosterHammerQuanlity},
                           {"ShopHammerColor", &GameData::BoosterColorQuanlity}};

// Pack 1 costs 100 coins for one booster and pack 2 costs 250 for three. Each is tried one coin
// short and then with the exact price, which pins the limit: the exact amount is enough.
TEST_F(BoostersTest, PacksChargeTheirPriceOrOpenTheCoinShopWhenCoinsAreShort) {
    for (const ShopCase& shop : kShops) {
        SCOPED_TRACE(shop.name);
        SetStock(0, 0);
        SetCoins(99);
        Open(shop.name);
        ASSERT_TRUE(Press(shop.name, "OnPack1Clicked"));
        Seconds(0.5f);
        // The coin shop opens on top of the booster shop, which stays open so that the player can
        // go back and buy.
        EXPECT_EQ(Popups(), (Names{shop.name, "Shop"}));
        EXPECT_EQ(GameData::GetGem(), 99);
        EXPECT_EQ(shop.stock(), 0);
        // Closes the coin shop alone and so brings the booster shop back within reach of the next
        // tap.
        sm->ExitPopUp();
        Seconds(0.5f);

        SetCoins(100);
        ASSERT_TRUE(Press(shop.name, "OnPack1Clicked"));
        EXPECT_EQ(GameData::GetGem(), 0);
        EXPECT_EQ(shop.stock(), 1);
        SetCoins(249);
        ASSERT_TRUE(Press(shop.name, "OnPack2Clicked"));
        Seconds(0.5f);
        EXPECT_EQ(GameData::GetGem(), 249) << "pack 2 costs 250";
        sm->ExitPopUp();
        Seconds(0.5f);
        SetCoins(250);
        ASSERT_TRUE(Press(shop.name, "OnPack2Clicked"));
        EXPECT_EQ(GameData::GetGem(), 0);
        // One from pack 1 and three from pack 2 make four.
        EXPECT_EQ(shop.stock(), 4);
        // The two shops keep their counter text in differently named fields. One of the two casts
        // succeeds in each pass, and that one chooses which text to read.
        auto* s = Screen<GameState>(shop.name);
        auto* hammer = dynamic_cast<ShopHammer*>(s);
        auto* colour = dynamic_cast<ShopHammerColor*>(s);
        EXPECT_EQ(hammer ? hammer->HammerQuanlity->text : colour->HammerColorQuanlity->text, "4");
        // Leaves no pop-up behind, as the Open call of the next pass requires.
        sm->CloseAllNow();
    }
}

// The shop's counter lies on the in-game one: a player sees one counter, and
// after a purchase it shows the balance, in the shop and once it has closed.
TEST_F(BoostersTest, AfterAPurchaseOneCounterShowsTheBalance) {
    CoinHolder* hud = Screen<StateGame>("Game")->CoinHolder;
    // Measured before a shop opens, as the place its own counter has to match.
    const engine::Rect place = OnScreen(*hud);
    for (const ShopCase& shop : kShops) {
        SCOPED_TRACE(shop.name);
        SetStock(0, 0);
        // The balance after pack 1 is 185 - 100 = 85, the figure both counters must show.
        SetCoins(185);
        Open(shop.name);
        ASSERT_TRUE(Press(shop.name, "OnPack1Clicked"));
        Seconds(0.5f);
        // While the shop is up the in-game counter must not count as visible, or the player would
        // see two figures in one place.
        std::vector<CoinHolder*> seen = VisibleCoinCounters();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_NE(seen[0], hud) << "the shop's own counter, on top";
        EXPECT_EQ(seen[0]->CoinValue->text, "85");
        engine::Rect at = OnScreen(*seen[0]);
        EXPECT_FLOAT_EQ(at.x, place.x);
        EXPECT_FLOAT_EQ(at.y, place.y) << "level with the in-game counter";
        ASSERT_TRUE(Press(shop.name, "OnCloseClick"));
        Seconds(0.6f);
        sm->CloseAllNow();  // the booster the shop hands over to
        seen = VisibleCoinCounters();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0], hud);
        EXPECT_EQ(hud->CoinValue->text, "85");
    }
}

// A credit through a counter that a pop-up has covered since (a video's reward
// paid once the coin shop had opened over the screen that asked) is counted on
// the counter in sight.
TEST_F(BoostersTest, ACreditThroughACoveredCounterIsCountedOnTheOneInSight) {
    CoinHolder* hud = Screen<StateGame>("Game")->CoinHolder;
    SetCoins(400);
    Open("Shop");
    std::vector<CoinHolder*> seen = VisibleCoinCounters();
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_NE(seen[0], hud);
    // The credit goes through the covered in-game counter, while the text checked belongs to the
    // coin shop: 400 + 100 = 500.
    hud->IncreaseGem(100);
    Seconds(1.5f);
    EXPECT_EQ(seen[0]->CoinValue->text, "500");
}

// On closing, a shop opens its booster if there is stock to use. The colour hammer also needs a
// cube low enough to be its target, so stock alone does not open it.
TEST_F(BoostersTest, AShopClosingWithStockHandsOverToItsBooster) {
    struct Case {
        const char* shop;
        int hammers, colour;
        bool lowCubes;
        Names after;
    };
    const Case cases[] = {
        {"ShopHammer", 0, 0, true, {}},
        {"ShopHammer", 1, 0, true, {"BoosterHammer"}},
        {"ShopHammerColor", 0, 0, true, {}},
        {"ShopHammerColor", 0, 1, true, {"BoosterHammerColor"}},
        // The lowest number no longer qualifies: the button goes instead.
        {"ShopHammerColor", 0, 1, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shop) + " " + std::to_string(c.hammers + c.colour));
        // Loops over a copy, because TerminateBlock takes cubes out of gm->Blocks() and would
        // invalidate an iterator into that list.
        for (Block* b : std::vector<Block*>(gm->Blocks())) gm->TerminateBlock(b);
        // Index 1 is among the three lowest that can spawn and qualifies for the colour hammer;
        // index 5 does not.
        Place(c.lowCubes ? 1 : 5, 0);
        Frames(2);
        SetStock(c.hammers, c.colour);
        Open(c.shop);
        ASSERT_TRUE(Press(c.shop, "OnCloseClick"));
        Seconds(0.6f);
        EXPECT_EQ(Popups(), c.after);
        if (!c.after.empty() && c.after[0] == "BoosterHammerColor") {
            // The hand-over has to set the target as well, here the index of the one cube on the
            // board.
            EXPECT_EQ(StateBoosterHammerColor::TerminatedIndex, 1);
        }
        if (std::string(c.shop) == "ShopHammerColor" && !c.lowCubes) {
            EXPECT_FALSE(Screen<StateGame>("Game")->HammerColor->gameObject().activeSelf());
        }
        sm->CloseAllNow();
    }
}

// Goes through three situations in order: no video available, a video that is cut short, and one
// that is watched to the end. Only the last adds to the stock.
TEST_F(BoostersTest, TheFreeBoosterComesOnlyWithACompletedVideo) {
    for (const ShopCase& shop : kShops) {
        SCOPED_TRACE(shop.name);
        SetStock(0, 0);
        Open(shop.name);
        auto* s = Screen<BoosterShop>(shop.name);
        // No video to be had: the button is greyed and a tap gives nothing.
        EXPECT_FALSE(s->FreeBoosterButton->interactable);
        // Calls the handler directly, since the greyed button would not pass a tap on. The handler
        // must hold back the reward on its own.
        s->OnFreeBoosterClicked();
        EXPECT_EQ(shop.stock(), 0);

        // Captured by reference below, so changing it decides how the next video ends without
        // installing a new callback.
        bool completes = false;
        std::vector<std::string> reasons;
        services->isRewardAvailable = [] { return true; };
        services->showRewardVideo = [&](Services::AdResult done, const std::string& reason) {
            reasons.push_back(reason);
            done(completes);
        };
        // The shop sets the button from the availability while it runs, so a frame has to pass
        // before the button can be pressed.
        Frames(1);
        ASSERT_TRUE(s->FreeBoosterButton->interactable);
        ASSERT_TRUE(Press(shop.name, "OnFreeBoosterClicked"));
        EXPECT_EQ(shop.stock(), 0) << "a video cut short gives nothing";
        completes = true;
        ASSERT_TRUE(Press(shop.name, "OnFreeBoosterClicked"));
        EXPECT_EQ(shop.stock(), 1);
        // The reason appears twice because the video that was cut short had been asked for too.
        const std::string reason = std::string(shop.name) == "ShopHammer" ? "freeHammer" : "freeHammerColor";
        EXPECT_EQ(reasons, (std::vector<std::string>{reason, reason}));
        // The video callback refers to locals of this loop pass, so it must not outlive them.
        // Clearing both also gives the next shop its start without a video.
        services->isRewardAvailable = nullptr;
        services->showRewardVideo = nullptr;
        sm->CloseAllNow();
    }
}

// After the close tap the shop stays on screen for a moment. Purchases in that time must be
// refused, whether they come through the button or straight to the handler.
TEST_F(BoostersTest, APackTapDuringTheClosingWaitChargesNothing) {
    for (const ShopCase& shop : kShops) {
        SCOPED_TRACE(shop.name);
        SetStock(0, 0);
        SetCoins(1000);
        Open(shop.name);
        ASSERT_TRUE(Press(shop.name, "OnPack1Clicked"));
        ASSERT_TRUE(Press(shop.name, "OnCloseClick"));
        // A finger that slips through, and a handler called late, both find the shop closing.
        Press(shop.name, "OnPack1Clicked");
        Screen<BoosterShop>(shop.name)->OnPack2Clicked();
        Frames(3);
        // Three frames later the shop is still waiting to close, so the refusal has to last for
        // the whole wait and not just for the frame of the tap.
        Screen<BoosterShop>(shop.name)->OnPack1Clicked();
        // One purchase out of four attempts counts: 1000 - 100 = 900.
        EXPECT_EQ(GameData::GetGem(), 900);
        EXPECT_EQ(shop.stock(), 1);
        // The booster bought above is in stock, so the closing shop may have opened its booster.
        // Whatever is up after the wait is closed before the shop is opened again.
        Seconds(0.6f);
        sm->CloseAllNow();
        // Opened again, it sells again.
        Open(shop.name);
        ASSERT_TRUE(Press(shop.name, "OnPack1Clicked"));
        // 900 - 100 = 800. The closing state must be reset at the next opening, or the shop would
        // refuse every later purchase.
        EXPECT_EQ(GameData::GetGem(), 800);
        sm->CloseAllNow();
    }
}

// Runs the same taps against six pop-ups and checks everything a leaked touch could change: other
// pop-ups, the waiting cube, the board, the coins and the stocks.
TEST_F(BoostersTest, TapsBesideTheBarsAndCardsReachNothingBelow) {
    Place(2, -1);
    Frames(2);
    SetStock(1, 1);
    gm->UpdateBoosterAvailability();
    SetCoins(500);
    for (const char* name : {"BoosterHammer", "BoosterHammerColor", "ShopHammer", "ShopHammerColor",
                             "Pause", "PiggyBank"}) {
        SCOPED_TRACE(name);
        // The colour hammer pop-up is loaded directly here, so its static target is set by hand to
        // the index of the cube on the board.
        StateBoosterHammerColor::TerminatedIndex = 2;
        Open(name);
        Block* waiting = gm->CurrentInitBlock();
        // On the HUD's pause button, and beside the pit where a drag would aim.
        for (engine::Vec2 p : {engine::Vec2{98, 118}, engine::Vec2{30, 1000}}) {
            // A press, a sideways drag of 200 and a lift would aim and shoot a cube if they got
            // through to play.
            engine::Input::PointerDown(p);
            engine::Input::PointerMove({p.x + 200, p.y});
            engine::Input::PointerUp();
        }
        Seconds(0.5f);
        EXPECT_EQ(Popups(), Names{name});
        EXPECT_EQ(gm->CurrentInitBlock(), waiting);
        EXPECT_EQ(gm->Blocks().size(), 1u);
        EXPECT_EQ(GameData::GetGem(), 500);
        EXPECT_EQ(GameData::BoosterHammerQuanlity() + GameData::BoosterColorQuanlity(), 2);
        sm->CloseAllNow();
    }
}

}  // namespace
}  // namespace pellix::testing
