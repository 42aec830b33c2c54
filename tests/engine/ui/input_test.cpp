// Hit testing and pointer dispatch of the UI toolkit: canvas order, groups,
// raycast targets, bubbling to handlers, clicks and interactable state, and
// the interface taking touches from lower pointer targets.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

using namespace engine;
using namespace engine::ui;

namespace {

/// Stands for the play area under the interface: catches everything.
struct Floor : PointerTarget {
    // Presses that got past the interface; tests expect 0 here when a canvas should have kept the
    // touch.
    int downs = 0;
    // Far below the orders the tests give their canvases, so the floor stands last in line and
    // gets a press when nothing above it is hit.
    int PointerOrder() const override { return -1000; }
    bool HitTest(Vec2) const override { return true; }
    void OnPointerDown(Vec2) override { ++downs; }
};

/// Any component, as a cube or a burst has.
struct Part : Component {};

class UiInputTest : public ::testing::Test {
protected:
    // Input is static and outlives a test, so each test starts by resetting it. The floor is
    // registered by address, which TearDown has to undo.
    void SetUp() override {
        Input::Reset();
        ui = world.CreateObject("EventSystem")->AddComponent<UiSystem>();
        Input::Register(&floor);
    }
    // The floor is a member of the fixture, so its address must leave the static Input before the
    // fixture is destroyed.
    void TearDown() override {
        Input::Unregister(&floor);
        Input::Reset();
    }
    // Makes a root canvas. The rectangle is left at its defaults, which the tests treat as the
    // full 1080×1920 layout.
    Canvas* MakeCanvas(const std::string& name, int order) {
        GameObject* o = world.CreateObject(name);
        o->AddComponent<RectTransform>();
        auto* c = o->AddComponent<Canvas>();
        c->sortingOrder = order;
        return c;
    }
    /// A button whose face is a child image (the usual build), at a reference rect centre.
    Button* MakeButton(Transform& parent, Vec2 pos, Vec2 size, std::vector<std::string>& log,
                       const std::string& name) {
        // The anchor is the parent's top-left corner and offsets run y up, so pos.y is negated to
        // let tests write y down. A pos of (300, 300) with size (200, 200) covers 200 to 400 on
        // both axes.
        GameObject* o = world.CreateObject(name, &parent);
        o->AddComponent<RectTransform>()->Place({0, 1}, {pos.x, -pos.y}, size);
        GameObject* face = world.CreateObject("Face", &o->transform());
        // The image that gets hit is on the child and the Button on its parent, so a click in
        // these tests also depends on the event bubbling up from the face.
        face->AddComponent<RectTransform>()->Stretch();
        face->AddComponent<Image>();
        auto* b = o->AddComponent<Button>();
        // The log is captured by reference and must outlive any tap that can still reach this
        // button; the name is copied.
        b->onClick = [&log, name] { log.push_back(name); };
        return b;
    }
    // Press and release at one point with no frame run in between. PointerUp takes no position, so
    // the release counts at the last place the pointer was.
    void Tap(Vec2 p) {
        Input::PointerDown(p);
        Input::PointerUp();
    }
    // Owns the objects and components the tests point to, `ui` among them; those pointers hold
    // until the object is destroyed or the fixture ends.
    World world;
    UiSystem* ui = nullptr;
    Floor floor;
};

// The canvas created first has the higher order, 5 against 1, so creation order alone would give
// the wrong winner. Both buttons cover the tapped point.
TEST_F(UiInputTest, HigherCanvasOrderWinsWhateverTheCreationOrder) {
    std::vector<std::string> log;
    Canvas* top = MakeCanvas("Top", 5);
    Canvas* bottom = MakeCanvas("Bottom", 1);
    MakeButton(top->transform(), {300, 300}, {200, 200}, log, "top");
    MakeButton(bottom->transform(), {300, 300}, {200, 200}, log, "bottom");
    Tap({300, 300});
    // A plain field write with no change to the tree: 0 is now below the other canvas's 1, and the
    // next tap must already follow it.
    top->sortingOrder = 0;
    Tap({300, 300});
    EXPECT_EQ(log, (std::vector<std::string>{"top", "bottom"}));
    EXPECT_EQ(floor.downs, 0) << "the interface keeps touches it is hit by";
}

TEST_F(UiInputTest, WhatDoesNotCatchThePointerLetsItFallThrough) {
    std::vector<std::string> log;
    Canvas* under = MakeCanvas("Under", 0);
    MakeButton(under->transform(), {500, 500}, {100, 100}, log, "under");
    // `what` is also the name of the upper button, so if a spoiled button still clicked, the log
    // would show which case it was instead of "under".
    struct Case {
        const char* what;
        std::function<void(Canvas&, Button&)> spoil;
    };
    const Case cases[] = {
        {"disabled canvas", [](Canvas& c, Button&) { c.SetEnabled(false); }},
        {"group blocks no raycasts",
         [](Canvas& c, Button&) { c.gameObject().AddComponent<CanvasGroup>()->blocksRaycasts = false; }},
        {"face is no raycast target",
         [](Canvas&, Button& b) {
             // Child 0 is the face from MakeButton. The button's own object has no image, so with
             // this one switched off nothing of the button is left to hit.
             b.transform().GetChild(0)->gameObject().GetComponent<Image>()->raycastTarget = false;
         }},
        {"inactive button", [](Canvas&, Button& b) { b.gameObject().SetActive(false); }},
    };
    for (const Case& c : cases) {
        Canvas* over = MakeCanvas(std::string("Over ") + c.what, 10);
        Button* b = MakeButton(over->transform(), {500, 500}, {100, 100}, log, c.what);
        c.spoil(*over, *b);
        log.clear();
        Tap({500, 500});
        EXPECT_EQ(log, std::vector<std::string>{"under"}) << c.what;
        // The canvas stays in the world after its case, so it is put to sleep to leave the next
        // case with just its own canvas over "under".
        over->gameObject().SetActive(false);
    }
}

// The interface remembers what it walks between pointer events; every change
// to the tree after a first tap must show at the next one.
TEST_F(UiInputTest, ChangesBetweenTapsReachTheNextHitTest) {
    // What a case may change. It is built anew for each case, with `a` on top of `cover` at the
    // same place.
    struct Parts {
        Canvas* low;
        Button* cover;  // under `a`, same place
        Button* a;
        Transform* holder;  // an empty full-screen object after both
        std::vector<std::string>* log;
    };
    // `then` is the full log expected from the tap after the change, so a second button clicking
    // as well would fail the case.
    struct Case {
        const char* what;
        std::function<void(Parts&)> change;
        std::vector<std::string> then;
    };
    // The cases either put something above `a` or take `a` out of the way, so a hit test working
    // from a remembered list that is out of date would still click "a". Canvas orders are relative
    // to the low canvas's 1: 3 and 7 go above it, -1 below.
    const Case cases[] = {
        {"a canvas added on top",
         [this](Parts& p) { MakeButton(MakeCanvas("Top", 3)->transform(), {300, 300}, {100, 100}, *p.log, "top"); },
         {"top"}},
        {"a later sibling laid over it",
         [this](Parts& p) { MakeButton(p.low->transform(), {300, 300}, {100, 100}, *p.log, "later"); },
         {"later"}},
        {"the covered one moved under a higher canvas",
         [this](Parts& p) { p.cover->transform().SetParent(&MakeCanvas("High", 7)->transform(), true); },
         {"cover"}},
        {"the covered one moved after it in the same canvas",
         [](Parts& p) { p.cover->transform().SetParent(p.holder, true); },
         {"cover"}},
        {"the button deactivated", [](Parts& p) { p.a->gameObject().SetActive(false); }, {"cover"}},
        {"its face's image disabled",
         [](Parts& p) { p.a->transform().GetChild(0)->gameObject().GetComponent<Image>()->SetEnabled(false); },
         {"cover"}},
        {"the button destroyed",
         [this](Parts& p) {
             // The flush carries the destruction out now, so the tap that follows meets a tree
             // without the button.
             world.Destroy(&p.a->gameObject());
             world.FlushDestroyed();
         },
         {"cover"}},
        {"its object made a canvas drawn below",
         [](Parts& p) { p.a->gameObject().AddComponent<Canvas>()->sortingOrder = -1; },
         {"cover"}},
        {"a group added to it that blocks nothing",
         [](Parts& p) { p.a->gameObject().AddComponent<CanvasGroup>()->blocksRaycasts = false; },
         {"cover"}},
        {"a button brought over from a tree of its own",
         [this](Parts& p) {
             // This root has no canvas. The button is complete before it moves, so the reparenting
             // itself has to be noticed by the canvas it arrives in.
             GameObject* loose = world.CreateObject("Loose");
             loose->AddComponent<RectTransform>();
             MakeButton(loose->transform(), {300, 300}, {100, 100}, *p.log, "brought")
                 ->transform()
                 .SetParent(p.holder, true);
         },
         {"brought"}},
        {"a later button woken under a holder deep in the canvas",
         [this](Parts& p) {
             GameObject* deep = world.CreateObject("Deep", p.holder);
             deep->AddComponent<RectTransform>()->Stretch();
             // Put to sleep before the button is made, so the button is first active when its
             // holder is woken below.
             deep->SetActive(false);
             MakeButton(deep->transform(), {300, 300}, {100, 100}, *p.log, "deep");
             Tap({300, 300});  // the list is built with the holder asleep
             // That tap still clicked "a"; clearing leaves the log with just the tap made after
             // the change.
             p.log->clear();
             deep->SetActive(true);
         },
         {"deep"}},
    };
    // The world is shared by all cases but the log is not. Buttons of earlier cases refer to logs
    // that are gone, which is why their root canvases are switched off at the end of each round.
    for (const Case& c : cases) {
        std::vector<std::string> log;
        Parts p{};
        p.log = &log;
        p.low = MakeCanvas(std::string("Low ") + c.what, 1);
        p.cover = MakeButton(p.low->transform(), {300, 300}, {100, 100}, log, "cover");
        p.a = MakeButton(p.low->transform(), {300, 300}, {100, 100}, log, "a");
        // Created last, so whatever a case moves under it comes after `a` in the canvas and covers
        // it. It has no image and catches nothing itself.
        GameObject* holder = world.CreateObject("Holder", &p.low->transform());
        holder->AddComponent<RectTransform>()->Stretch();
        p.holder = &holder->transform();
        // This tap makes the interface build what it remembers. The assertion after it shows that
        // `a` was on top first; otherwise a case expecting "cover" could pass without its change
        // doing anything.
        Tap({300, 300});
        ASSERT_EQ(log, std::vector<std::string>{"a"}) << c.what;
        log.clear();
        c.change(p);
        Tap({300, 300});
        EXPECT_EQ(log, c.then) << c.what;
        // Each case on a clean screen.
        for (const auto& o : world.objects())
            if (o->GetComponent<Canvas>() && !o->transform().parent()) o->SetActive(false);
    }
}

// Flattening a canvas's tree costs more than the hit test that reads it, and
// the world changes nearly every frame in play (cubes, bursts, pools): only a
// change in the canvas's own tree may make it flatten again.
TEST_F(UiInputTest, ChangesOutsideACanvasTreeKeepItsFlattenedList) {
    std::vector<std::string> log;
    Canvas* hud = MakeCanvas("Hud", 0);
    MakeButton(hud->transform(), {300, 300}, {100, 100}, log, "hud");
    Canvas* menu = MakeCanvas("Menu", 1);
    MakeButton(menu->transform(), {700, 700}, {100, 100}, log, "menu");
    // Stands under no canvas, so what happens below it must not touch either flattened list.
    GameObject* board = world.CreateObject("Board");
    // One tap for each canvas before the count is read, so lists built for the first time are not
    // mistaken for rebuilds.
    Tap({300, 300});
    Tap({700, 700});
    const std::uint64_t built = ui->ListBuilds();
    // What play does to the world, away from the interface.
    GameObject* cube = world.CreateObject("Cube", &board->transform());
    cube->AddComponent<Part>();
    cube->SetActive(false);
    cube->SetActive(true);
    // Creation and destruction in one go, as a short-lived effect does it; the parent is the
    // board, so the canvases are not concerned.
    world.Destroy(world.CreateObject("Burst", &board->transform()));
    world.FlushDestroyed();
    Tap({300, 300});
    Tap({700, 700});
    EXPECT_EQ(ui->ListBuilds(), built) << "nothing under a canvas changed";
    // A change in one canvas flattens that one alone.
    MakeButton(menu->transform(), {300, 300}, {100, 100}, log, "menu over hud");
    // The new button is on the menu canvas, whose order 1 beats the hud's 0, so this point now
    // clicks "menu over hud" while the other tap still clicks "menu".
    Tap({300, 300});
    Tap({700, 700});
    // MakeButton adds two objects and several components, yet one build is expected: a run of
    // changes between taps is paid for once, at the next hit test.
    EXPECT_EQ(ui->ListBuilds(), built + 1);
    EXPECT_EQ(log, (std::vector<std::string>{"hud", "menu", "hud", "menu", "menu over hud", "menu"}));
}

// Equal orders go by creation, however late a canvas's object first wakes.
TEST_F(UiInputTest, ACanvasWokenLateStillTakesItsCreationPlace) {
    std::vector<std::string> log;
    GameObject* early = world.CreateObject("Early");
    // Asleep before the canvas is added, so the canvas first wakes after "Late" has been created
    // and tapped.
    early->SetActive(false);
    early->AddComponent<RectTransform>();
    early->AddComponent<Canvas>();
    MakeButton(early->transform(), {300, 300}, {100, 100}, log, "early");
    Canvas* late = MakeCanvas("Late", 0);
    MakeButton(late->transform(), {300, 300}, {100, 100}, log, "late");
    Tap({300, 300});
    // With equal orders the later created canvas is on top, so the second tap must still click
    // "late". Placing canvases by when they wake would give "early" here.
    early->SetActive(true);
    Tap({300, 300});
    // Without the upper canvas the tap reaches "early", which proves that it did wake and was
    // merely covered.
    late->gameObject().SetActive(false);
    Tap({300, 300});
    EXPECT_EQ(log, (std::vector<std::string>{"late", "late", "early"}));
}

TEST_F(UiInputTest, ClickNeedsUpOverTheSameButtonAndAnInteractableOne) {
    std::vector<std::string> log;
    Canvas* c = MakeCanvas("C", 0);
    Button* a = MakeButton(c->transform(), {200, 200}, {100, 100}, log, "a");
    MakeButton(c->transform(), {600, 200}, {100, 100}, log, "b");
    // Down, move and up are sent apart because Tap cannot slide. Button a covers x 150 to 250 and
    // b covers 550 to 650, so the release is well inside b.
    Input::PointerDown({200, 200});
    EXPECT_TRUE(a->IsPressed());
    Input::PointerMove({600, 200});
    Input::PointerUp();
    EXPECT_TRUE(log.empty()) << "slid off a onto b: no click for either";
    EXPECT_FALSE(a->IsPressed());

    a->interactable = false;
    Tap({200, 200});
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(a->CurrentTint(), a->disabledTint);
    // The button's own switch is turned back on so that the next refusal can come from the group
    // alone.
    a->interactable = true;
    c->gameObject().AddComponent<CanvasGroup>()->interactable = false;
    Tap({200, 200});
    EXPECT_TRUE(log.empty()) << "a non-interactable group switches its buttons off";
    // The button's own field is true at this point, so IsInteractable must take the group above it
    // into account as well.
    EXPECT_FALSE(a->IsInteractable());
}

TEST_F(UiInputTest, ABackdropWithoutHandlerEatsTheTouchAndNothingClicks) {
    std::vector<std::string> log;
    Canvas* low = MakeCanvas("Low", 0);
    MakeButton(low->transform(), {540, 960}, {300, 300}, log, "low");
    Canvas* popup = MakeCanvas("Popup", 1);
    // Full screen with an image and no handler of its own. Half-transparent colour does not matter
    // to the hit test: it still covers the low button.
    GameObject* dim = world.CreateObject("Backdrop", &popup->transform());
    dim->AddComponent<RectTransform>()->Stretch();
    dim->AddComponent<Image>()->color = Color(0, 0, 0, 0.5f);
    Tap({540, 960});
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(floor.downs, 0);
    popup->SetEnabled(false);
    // The low button covers x 390 to 690 and y 810 to 1110, so with the popup's canvas off nothing
    // of the interface lies at (20, 20).
    Tap({20, 20});
    EXPECT_EQ(floor.downs, 1) << "where no interface is, the play area gets the finger";
}

TEST_F(UiInputTest, HitTestingFollowsTheOutputScale) {
    std::vector<std::string> log;
    Canvas* c = MakeCanvas("C", 0);
    MakeButton(c->transform(), {1000, 1800}, {100, 100}, log, "corner");
    // Half-size output: the layout maps 1080×1920 onto 540×960.
    auto renderer = Renderer::CreateHeadless(540, 960, nullptr);
    ASSERT_TRUE(renderer);
    // A frame is drawn first so that the taps below are tested against the 540×960 output and not
    // the reference size.
    renderer->BeginFrame({0, 0, 0}, {0, 0, 0});
    ui->RenderUi(*renderer);
    renderer->EndFrame();
    // At half scale the button's 950 to 1050 by 1750 to 1850 becomes 475 to 525 by 875 to 925. The
    // reference point now misses it, and (500, 900) is its centre.
    Tap({1000, 1800});
    EXPECT_TRUE(log.empty());
    Tap({500, 900});
    EXPECT_EQ(log, std::vector<std::string>{"corner"});
}

/// Writes its number to a shared log at every down, up and click.
struct Listener : Component, PointerHandler {
    std::vector<std::string>* log = nullptr;
    int number = 0;
    // Writes entries such as "down3". `log` has no check for null, so it must be set before the
    // first pointer event.
    void Note(const char* what) { log->push_back(std::string(what) + std::to_string(number)); }
    void OnPointerDown(const PointerEventData&) override { Note("down"); }
    void OnPointerUp(const PointerEventData&) override { Note("up"); }
    void OnPointerClick(const PointerEventData&) override { Note("click"); }
};

// Every enabled handler on the touched object hears each phase, in the order
// they were added, however many it holds (more than fit without the heap too).
TEST_F(UiInputTest, EveryEnabledHandlerOfTheTouchedObjectHearsEachPhaseInOrder) {
    // Two more listeners follow the disabled one, so the enabled handlers number 3, 10 and 13.
    for (int count : {1, 8, 11}) {
        SCOPED_TRACE(count);
        // Each round's pad on a canvas above the last one's.
        Canvas* canvas = MakeCanvas("C" + std::to_string(count), count);
        GameObject* pad = world.CreateObject("Pad", &canvas->transform());
        pad->AddComponent<RectTransform>()->Stretch();
        pad->AddComponent<Image>();
        // Lives for one round, while pads of earlier rounds stay active with pointers to their old
        // logs. The rising canvas order is what keeps those pads from being called.
        std::vector<std::string> log;
        for (int i = 0; i < count; ++i) {
            auto* l = pad->AddComponent<Listener>();
            l->log = &log;
            l->number = i;
        }
        // A disabled one in the middle is passed over.
        auto* off = pad->AddComponent<Listener>();
        off->log = &log;
        // Outside the numbers used by the others, so an entry from the disabled listener would
        // stand out in the log.
        off->number = 99;
        off->SetEnabled(false);
        for (int i = count; i < count + 2; ++i) {
            auto* l = pad->AddComponent<Listener>();
            l->log = &log;
            l->number = i;
        }
        Tap({540, 960});
        // A phase reaches all the handlers before the next phase starts: for a count of 1 that is
        // down0 down1 down2, then up0 up1 up2, then click0 click1 click2.
        std::vector<std::string> want;
        for (const char* phase : {"down", "up", "click"})
            for (int i = 0; i < count + 2; ++i) want.push_back(phase + std::to_string(i));
        EXPECT_EQ(log, want);
    }
}

TEST_F(UiInputTest, AButtonDestroyedWhileHeldIsNotCalledAtTheRelease) {
    std::vector<std::string> log;
    Canvas* c = MakeCanvas("C", 0);
    Button* b = MakeButton(c->transform(), {300, 300}, {100, 100}, log, "gone");
    Input::PointerDown({300, 300});
    // The object goes away between press and release, so whatever the interface noted at the press
    // must not be used as a live handler at the release.
    world.Destroy(&b->gameObject());
    world.FlushDestroyed();
    Input::PointerUp();
    EXPECT_TRUE(log.empty());
}

}  // namespace
