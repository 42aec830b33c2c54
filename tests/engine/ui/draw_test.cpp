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
constexpr Color kRed{1, 0, 0};
constexpr Color kBlue{0, 0, 1};

float Diff(Color a, Color b) {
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
    Square(a->transform(), 400, 400, 200, kRed);
    Square(b->transform(), 400, 400, 200, kBlue);
    EXPECT_LT(Diff(At(500, 500), kRed), 0.05f);
    a->sortingOrder = 0;
    EXPECT_LT(Diff(At(500, 500), kBlue), 0.05f);
    b->SetEnabled(false);
    EXPECT_LT(Diff(At(500, 500), kRed), 0.05f);
    a->gameObject().SetActive(false);
    EXPECT_LT(Diff(At(500, 500), kBlack), 0.05f);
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
    EXPECT_LT(Diff(At(500, 500), kBlack), 0.02f);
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
    Image* bar = Square(c->transform(), 200, 800, 400, kRed);
    bar->fillMethod = FillMethod::Horizontal;
    bar->fillAmount = 0.25f;
    EXPECT_LT(Diff(At(240, 1000), kRed), 0.05f);
    EXPECT_LT(Diff(At(400, 1000), kBlack), 0.05f);
}

}  // namespace
