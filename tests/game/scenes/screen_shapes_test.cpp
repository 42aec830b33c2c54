// The board and the HUD on phones of every shape and on a wide window: the
// HUD stays clear of the pit and the waiting cube, the pit stays whole on the
// screen, dimming and the full-screen advert cover the whole output, and a
// drag of so many layout pixels moves the cube as far on every screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/physics.h"
#include "engine/renderer.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"
#include "platform/advert_screen.h"
#include "platform/local_ad_network.h"
#include "game/services/game_services.h"
#include "game/screens/state_game.h"
#include "game/screens/state_pause.h"
#include "screens_fixture.h"

namespace pellix::testing {
namespace {

using engine::Rect;
using engine::Vec2;
using engine::Vec3;

struct Shape {
    const char* name;
    int width, height;
};

// 9:16, 9:19.5 and 9:21 phones, and a 4:3 window.
constexpr Shape kShapes[] = {{"9:16", 540, 960}, {"9:19.5", 540, 1170}, {"9:21", 540, 1260}, {"4:3", 720, 960}};

Rect Union(Rect a, Rect b) {
    if (a.w <= 0 || a.h <= 0) return b;
    float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    float x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Overlap(Rect a, Rect b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

std::string Show(Rect r) {
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.w) + " x " +
           std::to_string(r.h) + ")";
}

/// A box of the world as the board's camera puts it on a width × height output, px.
Rect Projected(int width, int height, Vec3 centre, Vec3 size) {
    Rect out;
    for (int i = 0; i < 8; ++i) {
        Vec3 corner{centre.x + ((i & 1) ? 0.5f : -0.5f) * size.x, centre.y + ((i & 2) ? 0.5f : -0.5f) * size.y,
                    centre.z + ((i & 4) ? 0.5f : -0.5f) * size.z};
        Vec2 p = engine::Renderer::WorldToScreen(GameScene::MainCamera(), width, height, corner);
        out = Union(out, {p.x, p.y, 0.01f, 0.01f});
    }
    return out;
}

/// Everything drawn under `root` that is active, output px.
Rect Drawn(engine::Transform& root) {
    Rect out;
    auto* ui = engine::ui::UiSystem::Current();
    std::vector<engine::Transform*> todo{&root};
    for (size_t i = 0; i < todo.size(); ++i) {
        if (!todo[i]->gameObject().activeInHierarchy()) continue;
        for (const auto& c : todo[i]->gameObject().components())
            if (auto* g = dynamic_cast<engine::ui::Graphic*>(c.get()); g && g->enabled())
                out = Union(out, ui->Scale().ToScreen(g->ReferenceRect()));
        for (engine::Transform* k : todo[i]->children()) todo.push_back(k);
    }
    return out;
}

void ExpectCoversOutput(Rect r, const engine::Renderer& output, const std::string& what) {
    const float w = static_cast<float>(output.Width());
    const float h = static_cast<float>(output.Height());
    EXPECT_TRUE(r.x <= 0.5f && r.y <= 0.5f && r.x + r.w >= w - 0.5f && r.y + r.h >= h - 0.5f)
        << what << " covers " << Show(r) << " of a " << w << " x " << h << " output";
}

class ScreenShapesTest : public ScreensTest {
protected:
    /// Boots afresh, draws one frame at the shape (the screen follows what it
    /// is drawn into, as a window does) and starts a round.
    void PlayOn(const Shape& s) {
        Boot();
        output = engine::Renderer::CreateHeadless(s.width, s.height, nullptr);
        ASSERT_TRUE(output);
        Draw();
        PlayFromHome();
        Seconds(0.5f);
        ASSERT_NE(gm->CurrentInitBlock(), nullptr);
        Draw();
    }
    void Draw() { app_->Render(*output); }
    StateGame* Hud() { return Screen<StateGame>("Game"); }
    /// The pit's floor and walls as drawn.
    Rect Pit() {
        Rect out;
        for (const char* name : {"Floor", "WallLeft", "WallRight"}) {
            engine::GameObject* o = app_->engine().world().Find(name);
            if (!o) continue;
            auto* box = o->GetComponent<engine::BoxCollider>();
            out = Union(out, Projected(output->Width(), output->Height(), o->transform().position(), box->size));
        }
        return out;
    }
    Rect WaitingCube() {
        return Projected(output->Width(), output->Height(), gm->CurrentInitBlock()->transform().position(), {1, 1, 1});
    }
    /// The waiting cube's centre as drawn, layout px.
    Vec2 WaitingCubeOnLayout() {
        Vec2 p = engine::Renderer::WorldToScreen(GameScene::MainCamera(), output->Width(), output->Height(),
                                                 gm->CurrentInitBlock()->transform().position());
        return engine::ui::UiSystem::ToLayout(p);
    }

    std::unique_ptr<engine::Renderer> output;
};

TEST_F(ScreenShapesTest, TheHudStaysClearOfThePitAndTheWaitingCubeAndThePitStaysWhole) {
    float gaugeGapAt916 = 0;
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        PlayOn(s);
        Rect pit = Pit(), cube = WaitingCube();
        ASSERT_GT(pit.w, 0);
        EXPECT_TRUE(pit.x >= 0 && pit.x + pit.w <= s.width && pit.y >= 0 && pit.y + pit.h <= s.height)
            << "the pit " << Show(pit) << " is cut off by the screen's edge";
        Rect score = Drawn(Hud()->Score->transform());
        Rect boosters = Drawn(Hud()->BoosterParent->transform());
        EXPECT_FALSE(Overlap(score, cube)) << "score " << Show(score) << " over the waiting cube " << Show(cube);
        EXPECT_FALSE(Overlap(boosters, pit)) << "boosters " << Show(boosters) << " over the pit " << Show(pit);
        EXPECT_FALSE(Overlap(boosters, cube));
        // The drop-timer gauge keeps to the board, just over the waiting cube.
        Rect gauge = Drawn(gm->ImageCoutDown->transform());
        const float scale = engine::ui::UiSystem::Current()->Scale().scale;
        const float gap = (cube.y - (gauge.y + gauge.h)) / scale;  // layout px
        if (&s == &kShapes[0]) gaugeGapAt916 = gap;
        EXPECT_GT(gap, 0) << "the gauge " << Show(gauge) << " is over the waiting cube " << Show(cube);
        EXPECT_NEAR(gap, gaugeGapAt916, 1.0f) << "the gauge has left the board";
        // The HUD's corners are at the screen's: the pause button at the top
        // left and the boosters at the bottom, wherever that is.
        Rect pause = Drawn(FindButton("Game", "OnPauseClicked")->transform());
        EXPECT_LT(pause.x, s.width * 0.2f);
        EXPECT_LT(pause.y, s.height * 0.12f);
        EXPECT_GT(boosters.y + boosters.h, s.height * 0.9f);
    }
}

TEST_F(ScreenShapesTest, DimmingAndTheFullScreenAdvertCoverTheWholeOutput) {
    // The advert is the local network's own view: the game has it only with
    // services over that network.
    makeServices = [] {
        return std::make_unique<GameServices>(std::make_shared<platform::LocalAdNetwork>());
    };
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        PlayOn(s);
        auto cornerLight = [&] {
            Draw();
            float sum = 0;
            for (Vec2 p : {Vec2{2, 2}, Vec2{s.width - 3.0f, 2}, Vec2{2, s.height - 3.0f},
                           Vec2{s.width - 3.0f, s.height - 3.0f}}) {
                engine::Color c = output->PixelAt(static_cast<int>(p.x), static_cast<int>(p.y));
                sum += c.r + c.g + c.b;
            }
            return sum;
        };
        const float open = cornerLight();
        ASSERT_TRUE(Press("Game", "OnPauseClicked"));
        Seconds(0.5f);
        ASSERT_EQ(Popups(), std::vector<std::string>{"Pause"});
        EXPECT_LT(cornerLight(), open * 0.6f) << "the screen's corners are not dimmed";
        ExpectCoversOutput(Drawn(Screen<StatePause>("Pause")->background->transform()), *output,
                           "the pause dimming");

        auto* advert = app_->engine().world().FindObjectOfType<platform::AdvertScreen>(true);
        ASSERT_TRUE(advert && advert->AdvertCanvas);
        engine::GameObject* back = advert->AdvertCanvas->transform().Find("Background")
                                       ? &advert->AdvertCanvas->transform().Find("Background")->gameObject()
                                       : nullptr;
        ASSERT_NE(back, nullptr);
        ExpectCoversOutput(
            engine::ui::UiSystem::Current()->Scale().ToScreen(
                back->GetComponent<engine::ui::Graphic>()->ReferenceRect()),
            *output, "the advert");
    }
}

TEST_F(ScreenShapesTest, ADragOfSoManyLayoutPixelsMovesTheCubeAsFarOnEveryScreen) {
    constexpr float kDrag = 100;  // layout px
    float worldAt916 = 0, layoutAt916 = 0;
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        PlayOn(s);
        const float scale = engine::ui::UiSystem::Current()->Scale().scale;
        const Vec2 start{s.width / 2.0f, s.height * 0.6f};
        const float x0 = gm->CurrentInitBlock()->transform().position().x;
        const Vec2 seen0 = WaitingCubeOnLayout();
        engine::Input::PointerDown(start);
        engine::Input::PointerMove({start.x + kDrag * scale, start.y});
        Frames(1);
        const float world = gm->CurrentInitBlock()->transform().position().x - x0;
        const float layout = WaitingCubeOnLayout().x - seen0.x;
        engine::Input::PointerUp();
        if (&s == &kShapes[0]) {
            worldAt916 = world;
            layoutAt916 = layout;
            EXPECT_NEAR(world, kDrag * 0.012f, 1e-3);
            continue;
        }
        EXPECT_NEAR(world, worldAt916, 1e-3) << "world units the cube moved";
        EXPECT_NEAR(layout, layoutAt916, 0.5f) << "layout px the cube moved on the screen";
    }
}

}  // namespace
}  // namespace pellix::testing
