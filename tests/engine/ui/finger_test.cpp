// What a finger can press: every way a button can be out of reach, told
// apart and named, and the list of reachable buttons agreeing with a real tap.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/object.h"
#include "engine/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/finger.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

using namespace engine;
using namespace engine::ui;

namespace {

// Checks the verdict on whether a finger can press a button against what an injected tap does. The
// fixture builds canvases, buttons and covering images in a world that also holds the UI system,
// and each button's click handler appends its name to a shared list. One test spoils a fresh
// button in a different way per table row and compares the verdict, its wording and, where a touch
// makes sense, the click count. The other checks the list of reachable buttons across two
// overlapping canvases.
class FingerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Input and Screen are static state that outlives the fixture, so both are reset before
        // and after each test.
        Input::Reset();
        Screen::Reset();
        ui = world.CreateObject("EventSystem")->AddComponent<UiSystem>();
    }
    void TearDown() override {
        Input::Reset();
        Screen::Reset();
    }
    Canvas* MakeCanvas(const std::string& name, int order) {
        GameObject* o = world.CreateObject(name);
        o->AddComponent<RectTransform>();
        auto* c = o->AddComponent<Canvas>();
        c->sortingOrder = order;
        return c;
    }
    /// A button whose face is a child image, centred on a reference point.
    Button* MakeButton(Transform& parent, const std::string& name, Vec2 pos, Vec2 size = {100, 100}) {
        GameObject* o = world.CreateObject(name, &parent);
        // Reference points run down from the top left while the anchored y runs up, hence the
        // minus sign. The position is the centre: {500, 500} with the default size spans 450 to
        // 550 both ways.
        o->AddComponent<RectTransform>()->Place({0, 1}, {pos.x, -pos.y}, size);
        GameObject* face = world.CreateObject("Face", &o->transform());
        face->AddComponent<RectTransform>()->Stretch();
        // The image sits on the child, not on the button's own object, so a touch reaches the
        // button only through its face.
        face->AddComponent<Image>();
        auto* b = o->AddComponent<Button>();
        b->onClick = [this, name] { clicks.push_back(name); };
        return b;
    }
    Image* Cover(Transform& parent, const std::string& name, Vec2 pos, Vec2 size) {
        GameObject* o = world.CreateObject(name, &parent);
        o->AddComponent<RectTransform>()->Place({0, 1}, {pos.x, -pos.y}, size);
        return o->AddComponent<Image>();
    }
    World world;
    UiSystem* ui = nullptr;
    std::vector<std::string> clicks;
};

TEST_F(FingerTest, EveryWayOutOfReachIsToldApartAndNamed) {
    struct Case {
        const char* what;
        Vec2 at;
        // Runs after the button exists, so whatever it adds to the same canvas is a later sibling
        // and lies on top.
        std::function<void(Canvas&, Button&)> spoil;
        Reach reach;
        const char* says;
    };
    // The centre alone decides. At y 1950 the button spans 1900 to 2000, so a strip still shows on
    // a 1920 high screen, yet it counts as off. The 40 wide sticker covers only the middle of a
    // 100 wide button, and that is enough. The glass is centred on the top left corner, so it
    // reaches x 540 and y 960, past (500, 500).
    const Case cases[] = {
        {"untouched", {500, 500}, [](Canvas&, Button&) {}, Reach::Reachable, "reachable"},
        {"object off", {500, 500}, [](Canvas&, Button& b) { b.gameObject().SetActive(false); }, Reach::Inactive,
         "inactive"},
        {"component off", {500, 500}, [](Canvas&, Button& b) { b.SetEnabled(false); }, Reach::Inactive,
         "inactive"},
        {"canvas off", {500, 500}, [](Canvas& c, Button&) { c.SetEnabled(false); }, Reach::Inactive, "inactive"},
        {"faded out", {500, 500},
         [](Canvas& c, Button&) { c.gameObject().AddComponent<CanvasGroup>()->alpha = 0; }, Reach::Hidden,
         "hidden"},
        {"right of the screen", {1130, 500}, [](Canvas&, Button&) {}, Reach::OffScreen,
         "off the screen at (1130, 500)"},
        {"below the screen", {500, 1950}, [](Canvas&, Button&) {}, Reach::OffScreen, "off the screen"},
        {"under the notch", {500, 60}, [](Canvas&, Button&) { Screen::SetTopCutout(100); }, Reach::OffScreen,
         "off the screen"},
        {"covered by a later sibling", {500, 500},
         [this](Canvas& c, Button&) { Cover(c.transform(), "Sticker", {500, 500}, {40, 40}); }, Reach::Covered,
         "covered at its centre by 'Over/Sticker'"},
        {"covered by a higher canvas", {500, 500},
         [this](Canvas&, Button&) { Cover(MakeCanvas("Shield", 50)->transform(), "Glass", {0, 0}, {1080, 1920}); },
         Reach::Covered, "covered at its centre by 'Shield/Glass'"},
        {"face takes no touch", {500, 500},
         [](Canvas&, Button& b) {
             b.transform().GetChild(0)->gameObject().GetComponent<Image>()->raycastTarget = false;
         },
         Reach::Covered, "nothing at its centre takes a touch"},
    };
    for (const Case& c : cases) {
        // Drops the cutout that the notch case sets, so it cannot carry over into the next row.
        Screen::Reset();
        Canvas* over = MakeCanvas("Over", 10);
        Button* b = MakeButton(over->transform(), "Button", c.at);
        c.spoil(*over, *b);
        FingerCheck check = CheckFinger(ui, *b);
        EXPECT_EQ(check.reach, c.reach) << c.what;
        EXPECT_NE(check.Describe().find(c.says), std::string::npos) << c.what << ": " << check.Describe();
        // Where a finger can touch at all, the rule and a real tap agree. A
        // faded or off-screen button still takes an injected tap: that is
        // exactly what the rule keeps tools from sending.
        if (c.reach != Reach::Hidden && c.reach != Reach::OffScreen) {
            clicks.clear();
            // No update runs between the tap and the check, so the click has to arrive within
            // these two calls.
            Input::PointerDown(check.centre);
            Input::PointerUp();
            EXPECT_EQ(clicks.size(), c.reach == Reach::Reachable ? 1u : 0u) << c.what;
        }
        // Objects stay in the world from row to row. Left active, an old canvas, above all the
        // shield at order 50, would cover the next row's button.
        for (const auto& o : world.objects())
            if (o->name() == "Over" || o->name() == "Shield") o->SetActive(false);
    }
    EXPECT_EQ(CheckFinger(nullptr, *MakeButton(MakeCanvas("Alone", 0)->transform(), "B", {500, 500})).reach,
              Reach::Inactive)
        << "without an interface nothing is reachable";
}

TEST_F(FingerTest, ReachableButtonsListsWhatATapWouldClickAndGreyedOnesToo) {
    Canvas* hud = MakeCanvas("Hud", 0);
    Button* pause = MakeButton(hud->transform(), "Pause", {100, 100});
    Button* shop = MakeButton(hud->transform(), "Shop", {900, 100});
    Button* play = MakeButton(hud->transform(), "Play", {540, 1700});
    MakeButton(hud->transform(), "Hidden", {540, 900})->gameObject().SetActive(false);
    shop->interactable = false;
    // Sorts above the Hud, but only its images block touches: Pause and Shop stay reachable
    // beneath it.
    Canvas* popup = MakeCanvas("Popup", 10);
    Cover(popup->transform(), "Card", {540, 1700}, {200, 200});  // over Play only
    Button* ok = MakeButton(popup->transform(), "Ok", {540, 1200});

    // Comparing vectors also fixes the order of the list. Hidden is left out as inactive and Play
    // as covered, while Shop stays in although it is not interactable.
    EXPECT_EQ(ReachableButtons(ui), (std::vector<Button*>{pause, shop, ok}));
    // The second argument limits which buttons are listed, not what can cover them: Ok drops out,
    // but Play is still missing because of the card on the other canvas.
    EXPECT_EQ(ReachableButtons(ui, hud->gameObject()), (std::vector<Button*>{pause, shop}));
    EXPECT_EQ(CheckFinger(ui, *play).Describe(), "covered at its centre by 'Popup/Card'");
}

}  // namespace
