// Rectangles of the UI toolkit: anchors, pivots, sizes and scales on the
// 1080×1920 reference layout and on layouts of other shapes, and UI world
// positions under scaled parents.

#include <gtest/gtest.h>

#include <string>

#include "engine/object.h"
#include "engine/screen.h"
#include "engine/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_tweens.h"

using namespace engine;
using engine::ui::RectTransform;

namespace {

// Gives each test a canvas with a root rectangle left at its defaults, which the expected numbers
// take as the whole layout. Tweens are global state, so they are reset at both ends.
class UiLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetTweens();
        GameObject* c = world.CreateObject("Canvas");
        c->AddComponent<ui::Canvas>();
        root = c->AddComponent<RectTransform>();
    }
    // Runs while the world still exists, so no tween is left aimed at objects that are destroyed
    // with the fixture.
    void TearDown() override { ResetTweens(); }
    RectTransform* Child(Transform& parent) {
        return world.CreateObject("Rect", &parent)->AddComponent<RectTransform>();
    }
    World world;
    RectTransform* root = nullptr;
};

// Compares within a thousandth of a pixel, since anchors and scales go through floating point.
void ExpectRect(Rect got, Rect want) {
    EXPECT_NEAR(got.x, want.x, 1e-3);
    EXPECT_NEAR(got.y, want.y, 1e-3);
    EXPECT_NEAR(got.w, want.w, 1e-3);
    EXPECT_NEAR(got.h, want.h, 1e-3);
}

TEST_F(UiLayoutTest, AnchorsPivotAndSizePlaceTheRectangleInItsParent) {
    struct Case {
        const char* what;
        // These inputs measure y upwards, while the expected rectangle measures it downwards from
        // the top.
        Vec2 anchorMin, anchorMax, pos, size, pivot;
        Rect want;  // reference px, top-left origin, y down
    };
    // Centred: the anchor is at (540, 960), less half the size gives (490, 935). Top right: the
    // centre is at (1020, 40), less (60, 40) gives (960, 0). Left pivot: x starts at 20 and y is
    // 960 - 50. Stretched: the width is 1080 - 40 = 1040, and a centre 50 above the bottom edge
    // puts the top at 1920 - 100 = 1820.
    const Case cases[] = {
        {"centred point anchor", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {0.5f, 0.5f},
         {490, 935, 100, 50}},
        {"top-right corner, y up", {1, 1}, {1, 1}, {-60, -40}, {120, 80}, {0.5f, 0.5f},
         {960, 0, 120, 80}},
        {"pivot at the left edge", {0, 0.5f}, {0, 0.5f}, {20, 0}, {200, 100}, {0, 0.5f},
         {20, 910, 200, 100}},
        {"stretched with size delta", {0, 0}, {1, 0}, {0, 50}, {-40, 100}, {0.5f, 0.5f},
         {20, 1820, 1040, 100}},
    };
    for (const Case& c : cases) {
        RectTransform* r = Child(root->transform());
        r->anchorMin = c.anchorMin;
        r->anchorMax = c.anchorMax;
        r->anchoredPosition = c.pos;
        r->sizeDelta = c.size;
        r->pivot = c.pivot;
        SCOPED_TRACE(c.what);
        ExpectRect(r->ReferenceRect(), c.want);
    }
}

TEST_F(UiLayoutTest, StretchInsetsAndNestedParentsCompose) {
    RectTransform* panel = Child(root->transform());
    // The insets go left, top, right, bottom: the width is 1080 - 100 - 300 = 680 and the height
    // 1920 - 200 - 400 = 1320.
    panel->Stretch(100, 200, 300, 400);
    ExpectRect(panel->ReferenceRect(), {100, 200, 680, 1320});
    // A child at its parent's bottom-right corner follows the parent.
    RectTransform* corner = Child(panel->transform());
    // The panel's bottom-right corner is at (780, 1520). With the pivot on the child's own
    // bottom-right corner, that corner lands at (770, 1510), so the child starts at (750, 1490).
    corner->Place({1, 0}, {-10, 10}, {20, 20}, {1, 0});
    ExpectRect(corner->ReferenceRect(), {750, 1490, 20, 20});
}

TEST_F(UiLayoutTest, ScaleShrinksAboutThePivotAndCarriesToChildren) {
    RectTransform* panel = Child(root->transform());
    panel->Place({0.5f, 0.5f}, {0, 0}, {400, 200}, {0, 1});  // pivot top-left
    // The pivot stays at (540, 960) and, being the top-left corner, remains the origin of the
    // rectangle while 400×200 shrinks to 200×100.
    panel->transform().SetLocalScale({0.5f, 0.5f, 1});
    ExpectRect(panel->ReferenceRect(), {540, 960, 200, 100});
    RectTransform* inner = Child(panel->transform());
    // No pivot is given, so the rectangle is centred on its anchor (740, 960); at half scale 40 px
    // become 20, which puts its origin at (730, 950).
    inner->Place({1, 1}, {0, 0}, {40, 40});
    // Centred on the parent's top-right corner, drawn at the parent's scale.
    ExpectRect(inner->ReferenceRect(), {730, 950, 20, 20});
}

TEST_F(UiLayoutTest, WorldPositionRoundTripsAndMovesUnderAScaledParent) {
    RectTransform* parent = Child(root->transform());
    parent->Place({0.25f, 0.75f}, {30, -20}, {300, 300});
    parent->transform().SetLocalScale({2, 2, 1});
    RectTransform* item = Child(parent->transform());
    item->Place({0, 0}, {10, 10}, {10, 10});
    // World positions count from the layout's bottom-left corner, y up, in units of kPixelsPerUnit
    // pixels. The parent's half size of 150 doubles to 300, hence the subtraction from its pivot
    // below.
    Vec3 p = item->WorldPosition();
    // Parent pivot at (300, 1420) px; the item is 10 px in from the parent's
    // bottom-left corner, doubled by the parent's scale.
    EXPECT_NEAR(p.x * ui::kPixelsPerUnit, 300 - 300 + 20, 1e-3);
    EXPECT_NEAR(p.y * ui::kPixelsPerUnit, 1420 - 300 + 20, 1e-3);

    RectTransform* target = Child(root->transform());
    target->Place({1, 0}, {-100, 100}, {10, 10});
    // The target is a world position but the item sits under a parent of scale 2, so the move has
    // to be converted into the parent's space to arrive.
    ui::DOMove(*item, target->WorldPosition(), 0.5f, Clock::Real);
    // Game time stands still and real time advances by the whole duration, so a tween on the real
    // clock ends exactly here.
    Tweens().Update(0, 0.5f);
    Vec3 got = item->WorldPosition(), want = target->WorldPosition();
    EXPECT_NEAR(got.x, want.x, 1e-3);
    EXPECT_NEAR(got.y, want.y, 1e-3);
    EXPECT_FALSE(Tweens().IsTweeningTarget(&item->transform()));
}

TEST_F(UiLayoutTest, RectTweensShareTheTransformTargetSoOneKillStopsThemAll) {
    RectTransform* r = Child(root->transform());
    ui::DOAnchorMin(*r, {0, 0}, 1, Clock::Real);
    ui::DOSizeDelta(*r, {500, 500}, 1, Clock::Real);
    DOScale(r->transform(), {2, 2, 2}, 1, Clock::Real);
    // A tenth of the way in, so all three tweens are running when they are killed.
    Tweens().Update(0, 0.1f);
    ui::KillTweens(*r);
    // Read after the kill, so a size tween that survived would change it during the next update.
    Vec2 size = r->sizeDelta;
    Tweens().Update(0, 0.5f);
    EXPECT_EQ(r->sizeDelta, size);
    EXPECT_FALSE(Tweens().IsTweeningTarget(&r->transform()));
}

// The layout on outputs of other shapes: it grows along the longer side, so
// anchors reach the output's edges and a stretched rectangle covers it all;
// a rectangle on the reference frame keeps the 1080×1920 frame's place.
class UiLayoutOnShapesTest : public UiLayoutTest {
protected:
    // Screen holds the output size statically, so it is put back before the next test lays
    // anything out.
    void TearDown() override {
        Screen::Reset();
        UiLayoutTest::TearDown();
    }
};

TEST_F(UiLayoutOnShapesTest, TheLayoutReachesEveryEdgeOfTheOutput) {
    struct Case {
        int width, height;
        float layoutWidth, layoutHeight;
    };
    // The layout is the output divided by the smaller of width/1080 and height/1920. For 540×1170
    // that is 0.5, giving 1080×2340; for 720×960 it is again 0.5, giving 1440×1920.
    const Case cases[] = {
        {540, 960, 1080, 1920}, {540, 1170, 1080, 2340}, {540, 1260, 1080, 2520}, {720, 960, 1440, 1920},
        {1080, 1920, 1080, 1920},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Screen::SetOutputSize(c.width, c.height);
        const ui::UiScale m = Screen::Mapping();
        EXPECT_NEAR(Screen::width(), c.layoutWidth, 0.01f);
        EXPECT_NEAR(Screen::height(), c.layoutHeight, 0.01f);
        RectTransform* fill = Child(root->transform());
        fill->Stretch();
        ExpectRect(m.ToScreen(fill->ReferenceRect()),
                   {0, 0, static_cast<float>(c.width), static_cast<float>(c.height)});
        RectTransform* top = Child(root->transform());
        // 120 px wide and centred 60 px in from the corner, so it touches both the top and the
        // left edge.
        top->Place({0, 1}, {60, -60}, {120, 120});
        RectTransform* bottom = Child(root->transform());
        bottom->Place({0.5f, 0}, {0, 60}, {120, 120});
        EXPECT_NEAR(m.ToScreen(top->ReferenceRect()).y, 0, 1e-3);
        EXPECT_NEAR(m.ToScreen(top->ReferenceRect()).x, 0, 1e-3);
        Rect b = m.ToScreen(bottom->ReferenceRect());
        EXPECT_NEAR(b.y + b.h, c.height, 1e-2);
        EXPECT_NEAR(b.x + b.w / 2, c.width / 2.0f, 1e-2);

        RectTransform* frame = Child(root->transform());
        // No anchors are set on it: the flag alone must give it the reference frame's place.
        frame->onReferenceFrame = true;
        ExpectRect(frame->ReferenceRect(), Screen::referenceFrame());
        RectTransform* onFrame = Child(frame->transform());
        onFrame->Place({0.5f, 1}, {0, -275}, {500, 26});
        // Offsets within the 1080-wide frame: x is 540 - 250 = 290 and y is 275 - 13 = 262.
        Rect f = Screen::referenceFrame();
        ExpectRect(onFrame->ReferenceRect(), {f.x + 290, f.y + 262, 500, 26});
    }
}

}  // namespace
