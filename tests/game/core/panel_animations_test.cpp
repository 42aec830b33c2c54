// Panel animations and helpers: where Show starts and Hide ends a panel, which
// animations leave the panel active, that they all run on real time, and the
// list shuffle.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "engine/object.h"
#include "engine/random.h"
#include "engine/time.h"
#include "engine/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/screens/action_extension.h"
#include "game/core/extension_methods.h"

namespace pellix {
namespace {

using engine::Vec2;
using engine::ui::RectTransform;

// Anchors go through float sums such as 0.2 - 1, so they are compared with a small margin.
void ExpectNear(Vec2 got, Vec2 want) {
    EXPECT_NEAR(got.x, want.x, 1e-5);
    EXPECT_NEAR(got.y, want.y, 1e-5);
}

// One panel under a canvas, with no game around it; time passes only when a test calls `Run`.
// Tweens and the clock are shared by the whole process, so both are reset before and after each
// test.
class PanelAnimationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetTweens();
        engine::Time::Reset();
        // A tween on scaled time would never move at scale 0, so each animation that finishes here
        // proves it uses real time.
        engine::Time::SetTimeScale(0);  // as under a pop-up
        engine::GameObject* c = world.CreateObject("Canvas");
        c->AddComponent<engine::ui::Canvas>();
        c->AddComponent<RectTransform>();
        engine::GameObject* o = world.CreateObject("Panel", &c->transform());
        panel = o->AddComponent<RectTransform>();
        panel->anchorMin = {0.2f, 0.3f};
        panel->anchorMax = {0.8f, 0.7f};
        image = o->AddComponent<engine::ui::Image>();
    }
    void TearDown() override {
        // The world is a member and is destroyed after this, so tweens are dropped while the panel
        // they move still exists.
        engine::ResetTweens();
        engine::Time::Reset();
    }
    // Rounds to the nearest whole frame: 0.45 seconds are 27 frames. `BeginFrame` has to come
    // first, since the update reads the frame times it sets.
    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) {
            engine::Time::BeginFrame(1.0f / 60);
            engine::Tweens().Update(engine::Time::deltaTime(), engine::Time::unscaledDeltaTime());
        }
    }
    engine::World world;
    // Both point into `world`, which owns the objects.
    RectTransform* panel = nullptr;
    engine::ui::Image* image = nullptr;
};

TEST_F(PanelAnimationsTest, ShowStartsAParentWidthAwayAndHideEndsThere) {
    struct Case {
        eDirection direction;
        Vec2 d;
    };
    // One unit of anchor is one parent width or height, so a panel resting at 0.2 starts at 0.2 -
    // 1 = -0.8 for Left.
    for (Case c : {Case{eDirection::Left, {-1, 0}}, Case{eDirection::Right, {1, 0}},
                   Case{eDirection::Top, {0, 1}}, Case{eDirection::Bottom, {0, -1}}}) {
        bool shown = false;
        ExtensionMethods::Show(*panel, c.direction, {0.2f, 0.3f}, {0.8f, 0.7f},
                              [&shown] { shown = true; }, {}, engine::Ease::OutBack, 0.4f, 0);
        // Checked before any frame runs: `Show` moves the panel to its start at once, not on the
        // first update.
        ExpectNear(panel->anchorMin, Vec2{0.2f, 0.3f} + c.d);
        ExpectNear(panel->anchorMax, Vec2{0.8f, 0.7f} + c.d);
        // Slightly longer than the 0.4 second move, so that rounding to frames cannot leave it
        // unfinished.
        Run(0.45f);
        EXPECT_TRUE(shown) << "real time runs while the time scale is 0";
        ExpectNear(panel->anchorMin, {0.2f, 0.3f});
        ExtensionMethods::Hide(*panel, c.direction, {0.2f, 0.3f}, {0.8f, 0.7f}, {},
                              engine::Ease::InBack, {}, 0, 0.3f);
        Run(0.35f);
        ExpectNear(panel->anchorMax, Vec2{0.8f, 0.7f} + c.d);
        EXPECT_TRUE(panel->gameObject().activeSelf()) << "Hide leaves the panel active";
    }
}

TEST_F(PanelAnimationsTest, ShowTakesOverFromARunningHideAndACurveShapesTheMove) {
    ExtensionMethods::Hide(*panel, eDirection::Left, {0.2f, 0.3f}, {0.8f, 0.7f}, {},
                          engine::Ease::Linear, {}, 0, 1);
    // The one second hide is still under way here. If `Show` did not end it, both would go on
    // writing the same anchors.
    Run(0.2f);
    // A curve that stays at the start until the very end.
    ExtensionMethods::Show(*panel, eDirection::Left, {0.2f, 0.3f}, {0.8f, 0.7f}, {},
                          [](float t) { return t < 1 ? 0.0f : 1.0f; }, engine::Ease::Linear, 0.5f);
    // A linear move would be at 80 percent by now, with the left anchor near 0; the curve still
    // returns 0, which keeps it at -0.8.
    Run(0.4f);
    EXPECT_NEAR(panel->anchorMin.x, -0.8f, 1e-4) << "the curve, not the ease, drives it";
    // Passes 0.5 seconds in total, where the curve jumps to 1.
    Run(0.2f);
    EXPECT_NEAR(panel->anchorMin.x, 0.2f, 1e-4);
}

TEST_F(PanelAnimationsTest, ScaleAndFadeOutsDeactivateTheirObject) {
    ExtensionMethods::HideByScale(*panel, 0.1f);
    Run(0.3f);
    EXPECT_FALSE(panel->gameObject().activeSelf());
    EXPECT_EQ(panel->transform().localScale().x, 0);
    ExtensionMethods::ShowByScale(*panel, 0);
    // Active before any frame has run, as the object was switched off by the hide above.
    EXPECT_TRUE(panel->gameObject().activeSelf());
    Run(0.2f);
    EXPECT_EQ(panel->transform().localScale().x, 1);
    ExtensionMethods::HideByFade(*image, 0);
    Run(0.5f);
    EXPECT_FALSE(image->gameObject().activeSelf());
    ExtensionMethods::ShowByFade(*image, 0);
    // Fully transparent at once, so the old alpha is not seen for a frame before the fade.
    EXPECT_EQ(image->color.a, 0);
    Run(0.5f);
    // Exact comparison on purpose: the fade has to land on 1, not near it.
    EXPECT_EQ(image->color.a, 1);
}

TEST_F(PanelAnimationsTest, ColourHelpersKeepWhatTheyAreNotAskedToChange) {
    // Four different channels, so a change to the wrong one shows.
    image->color = engine::Color(0.1f, 0.2f, 0.3f, 0.4f);
    ExtensionMethods::SetAlpha(*image, 0.9f);
    EXPECT_EQ(image->color, engine::Color(0.1f, 0.2f, 0.3f, 0.9f));
    // The alpha of 0 passed in must be ignored; the 0.9 set above has to remain.
    ExtensionMethods::SetColorWithOutAlpha(*image, engine::Color(1, 0, 0, 0));
    EXPECT_EQ(image->color, engine::Color(1, 0, 0, 0.9f));
    panel->anchoredPosition = {5, 6};
    ExtensionMethods::UpdateAnchorPosY(*panel, 9);
    EXPECT_EQ(panel->anchoredPosition, (Vec2{5, 9}));
    // The leading zero goes, and a text with no number in it gives an empty name.
    EXPECT_EQ(ExtensionMethods::GetNameOfLevel("Level_012"), "12");
    EXPECT_EQ(ExtensionMethods::GetNameOfLevel("short"), "");
}

TEST_F(PanelAnimationsTest, ShuffleIsAPermutationThatReplaysFromItsSeed) {
    std::vector<int> a(20);
    std::iota(a.begin(), a.end(), 0);
    std::vector<int> b = a;
    engine::Random::InitState(99);
    ExtensionMethods::Shuffle(a);
    // The first shuffle has advanced the shared generator, so the seed is set again to replay the
    // same draws.
    engine::Random::InitState(99);
    ExtensionMethods::Shuffle(b);
    EXPECT_EQ(a, b);
    // Sorted in a copy because the shuffled order is needed again below. Equality with 0 to 19
    // shows that no element is lost or doubled.
    std::vector<int> sorted = a;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> ids(20);
    std::iota(ids.begin(), ids.end(), 0);
    EXPECT_EQ(sorted, ids);
    // Rules out a shuffle that does nothing; with a fixed seed this does not depend on luck.
    EXPECT_NE(a, ids);
}

TEST(ActionExtensionTest, EmptyCallbacksAreSkipped) {
    int calls = 0;
    // Calling an empty `std::function` directly would throw `std::bad_function_call`.
    ActionExtension::Execute(std::function<void()>{});
    ActionExtension::Execute(std::function<void(int)>{}, 3);
    ActionExtension::Execute(std::function<void(int)>([&calls](int n) { calls += n; }), 3);
    // Adding the argument shows both that it arrived and that the call happened once.
    EXPECT_EQ(calls, 3);
}

}  // namespace
}  // namespace pellix
