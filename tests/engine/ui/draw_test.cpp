// Drawing of the UI toolkit: canvases in order over one another, group alpha,
// disabled canvases, button tints and fills, read back from a headless frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/object.h"
#include "engine/renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

using namespace engine;
using namespace engine::ui;

namespace {

constexpr Color kBlack{0, 0, 0};
constexpr Color kPureRed{1, 0, 0};
constexpr Color kBlue{0, 0, 1};

float ColorGap(Color a, Color b) {
    return std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
}

class UiDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        renderer = Renderer::CreateHeadless(270, 480, nullptr);
        ASSERT_TRUE(renderer);
        ui = world.CreateObject("EventSystem")->AddComponent<UiSystem>();
    }
    Canvas* MakeCanvas(int order) {
        GameObject* o = world.CreateObject("Canvas");
        o->AddComponent<RectTransform>();
        auto* c = o->AddComponent<Canvas>();
        c->sortingOrder = order;
        return c;
    }
    /// A square image filling the reference rect (x, y, s, s), top-left origin.
    Image* Square(Transform& parent, float x, float y, float s, Color color) {
        GameObject* o = world.CreateObject("Square", &parent);
        o->AddComponent<RectTransform>()->Place({0, 1}, {x + s / 2, -(y + s / 2)}, {s, s});
        auto* img = o->AddComponent<Image>();
        img->color = color;
        return img;
    }
    /// The output pixel at a reference point (the output is a quarter size).
    Color At(float refX, float refY) {
        renderer->BeginFrame(kBlack, kBlack);
        ui->RenderUi(*renderer);
        renderer->EndFrame();
        return renderer->PixelAt(static_cast<int>(refX / 4), static_cast<int>(refY / 4));
    }
    World world;
    std::unique_ptr<Renderer> renderer;
    UiSystem* ui = nullptr;
};

TEST_F(UiDrawTest, CanvasesDrawInSortingOrderAndDisabledOnesNotAtAll) {
    Canvas* a = MakeCanvas(2);
    Canvas* b = MakeCanvas(1);
    Square(a->transform(), 400, 400, 200, kPureRed);
    Square(b->transform(), 400, 400, 200, kBlue);
    EXPECT_LT(ColorGap(At(500, 500), kPureRed), 0.05f);
    a->sortingOrder = 0;
    EXPECT_LT(ColorGap(At(500, 500), kBlue), 0.05f);
    b->SetEnabled(false);
    EXPECT_LT(ColorGap(At(500, 500), kPureRed), 0.05f);
    a->gameObject().SetActive(false);
    EXPECT_LT(ColorGap(At(500, 500), kBlack), 0.05f);
}

TEST_F(UiDrawTest, GroupAlphaMultipliesDownTheTree) {
    Canvas* c = MakeCanvas(0);
    auto* group = c->gameObject().AddComponent<CanvasGroup>();
    Image* sq = Square(c->transform(), 400, 400, 200, Color(1, 1, 1, 1));
    auto* inner = sq->gameObject().AddComponent<CanvasGroup>();
    group->alpha = 0.5f;
    inner->alpha = 0.5f;
    Color got = At(500, 500);
    EXPECT_NEAR(got.r, 0.25f, 0.03f);
    group->alpha = 0;
    EXPECT_LT(ColorGap(At(500, 500), kBlack), 0.02f);
}

TEST_F(UiDrawTest, AButtonTintsItsWholeTreeByState) {
    Canvas* c = MakeCanvas(0);
    GameObject* o = world.CreateObject("Button", &c->transform());
    o->AddComponent<RectTransform>()->Place({0.5f, 0.5f}, {0, 0}, {400, 400});
    auto* button = o->AddComponent<Button>();
    Square(o->transform(), 0, 0, 400, Color(1, 1, 1));
    float normal = At(540, 960).r;
    button->interactable = false;
    float disabled = At(540, 960).r;
    EXPECT_NEAR(normal, 1, 0.02f);
    EXPECT_LT(disabled, 0.6f) << "greyed and faded while it cannot be used";
}

TEST_F(UiDrawTest, HorizontalFillDrawsOnlyItsShareFromTheLeft) {
    Canvas* c = MakeCanvas(0);
    Image* bar = Square(c->transform(), 200, 800, 400, kPureRed);
    bar->fillMethod = FillMethod::Horizontal;
    bar->fillAmount = 0.25f;
    EXPECT_LT(ColorGap(At(240, 1000), kPureRed), 0.05f);
    EXPECT_LT(ColorGap(At(400, 1000), kBlack), 0.05f);
}

// A pie slice turns with its object (and its parents) about Z, wherever it
// points; rotation is counter-clockwise on screen, the slice's angles clockwise.
TEST_F(UiDrawTest, ARadialSliceTurnsWithItsObject) {
    Canvas* c = MakeCanvas(0);
    GameObject* spinner = world.CreateObject("Spinner", &c->transform());
    spinner->AddComponent<RectTransform>()->Place({0, 1}, {540, -960}, {0, 0});
    Image* slice = Square(spinner->transform(), -400, -400, 800, kPureRed);
    slice->radius = 400;
    slice->fillMethod = FillMethod::Radial360;
    slice->fillAmount = 30.0f / 360;  // clockwise from straight up
    for (float parentZ : {0.0f, 40.0f, 95.0f, 180.0f, 265.0f, 330.0f}) {
        for (float ownZ : {0.0f, 100.0f, 250.0f}) {
            spinner->transform().SetLocalEulerAngles({0, 0, parentZ});
            slice->transform().SetLocalEulerAngles({0, 0, ownZ});
            // The middle of the slice, clockwise from up on screen.
            const float mid = 15.0f - (parentZ + ownZ);
            auto at = [&](float deg, float r) {
                const float a = deg * 3.14159265f / 180;
                return At(540 + r * std::sin(a), 960 - r * std::cos(a));
            };
            SCOPED_TRACE(::testing::Message() << "parent " << parentZ << ", own " << ownZ);
            for (float r : {120.0f, 300.0f}) EXPECT_LT(ColorGap(at(mid, r), kPureRed), 0.1f) << r;
            for (float off : {-45.0f, 45.0f, 90.0f, 180.0f, 270.0f})
                EXPECT_LT(ColorGap(at(mid + off, 250), kBlack), 0.1f) << off;
        }
    }
}


// A slice whose edge runs through a point of the circle's outline (a quarter
// turn puts one there) is drawn whole, not as a fan of slivers.
TEST(UiDraw, ARadialSliceWithAnEdgeThroughTheOutlineIsWhole) {
    auto r = Renderer::CreateHeadless(1080, 1920, nullptr);
    ASSERT_TRUE(r);
    for (float turn : {0.0f, -90.0f, -180.0f, -270.0f, -30.0f, -89.999992f}) {
        SCOPED_TRACE(turn);
        UiRectDraw d;
        d.rect = {240, 410, 600, 600};
        d.color = kPureRed;
        d.radius = 300;
        d.fill = FillMethod::Radial360;
        d.fillAmount = 12.0f / 360;
        d.fillTurn = turn;
        r->BeginFrame(kBlack, kBlack);
        r->DrawUiRect(d);
        r->EndFrame();
        // Along the slice's middle, from near its tip to near the rim.
        const float a = (6.0f + turn) * 3.14159265f / 180;
        for (float along = 40; along < 290; along += 10)
            EXPECT_LT(ColorGap(r->PixelAt(static_cast<int>(540 + along * std::sin(a)),
                                      static_cast<int>(710 - along * std::cos(a))),
                           kPureRed),
                      0.2f)
                << along;
    }
}

}  // namespace
