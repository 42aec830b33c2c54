// What a few screens show, read back from the drawn frame: the compliment's
// light turns, the piggy bank's count stays on the button's face, and the
// colour hammer shop pictures the number the hammer would take.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/renderer.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/ads/piggy_bank_controller.h"
#include "game/board/block_color.h"
#include "game/scenes/game_app.h"
#include "game/screens/piggy_bank_button.h"
#include "game/screens/shop_hammer_color.h"
#include "game/screens/state_compliment.h"
#include "game/screens/state_game.h"
#include "game/screens/state_home.h"
#include "screens_fixture.h"

namespace pellix::testing {
namespace {

class ScreenPicturesTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        std::string error;
        screen_ = engine::Renderer::CreateHeadless(GameApp::kHeadlessWidth, GameApp::kHeadlessHeight, &error);
        ASSERT_TRUE(screen_) << error;
    }
    /// The frame as drawn now, as packed RGB, inside `area` (screen px).
    std::vector<std::uint32_t> Grab(engine::Rect area) {
        app_->Render(*screen_);
        std::vector<std::uint32_t> px;
        for (int y = static_cast<int>(area.y); y < static_cast<int>(area.y + area.h); ++y)
            for (int x = static_cast<int>(area.x); x < static_cast<int>(area.x + area.w); ++x) {
                engine::Color c = screen_->PixelAt(x, y);
                px.push_back(static_cast<std::uint32_t>(c.r * 255) << 16 |
                             static_cast<std::uint32_t>(c.g * 255) << 8 | static_cast<std::uint32_t>(c.b * 255));
            }
        return px;
    }
    static engine::Rect OnScreen(const engine::Component& c) {
        return engine::ui::UiSystem::Current()->ToScreen(
            *c.gameObject().GetComponent<engine::ui::RectTransform>());
    }
    std::unique_ptr<engine::Renderer> screen_;
};

TEST_F(ScreenPicturesTest, TheComplimentsLightIsSeenTurning) {
    PlayFromHome();
    StateCompliment::Index = 9;
    sm->LoadPopup("Compliment", true);
    Seconds(1);
    auto* compliment = Screen<StateCompliment>("Compliment");
    ASSERT_TRUE(compliment && compliment->LightEffect);
    // The light's square, grown to where its rays reach.
    engine::Rect light = OnScreen(*compliment->LightEffect);
    const float grow = light.w * 0.2f;
    engine::Rect area{light.x - grow, light.y - grow, light.w + 2 * grow, light.h + 2 * grow};
    auto before = Grab(area);
    Seconds(1.5f);
    auto after = Grab(area);
    size_t changed = 0;
    for (size_t i = 0; i < before.size(); ++i) changed += before[i] != after[i];
    EXPECT_GT(changed, before.size() / 20) << "of " << before.size() << " pixels";
}

// The count is drawn, then drawn again with nothing in it: what differs is
// the count's ink, and all of it lies on the button's rounded face.
TEST_F(ScreenPicturesTest, ThePiggyBanksCountStaysOnTheButtonsFace) {
    PiggyBankController::IncreaseProgress(1020);
    struct Where {
        const char* name;
        PiggyBankButton* button;
    };
    Seconds(1);
    auto* home = Screen<StateHome>("Home");
    ASSERT_TRUE(home && home->PiggyBankButton);
    std::vector<Where> buttons{{"home", home->PiggyBankButton}};
    ASSERT_TRUE(sm->StateGame && sm->StateGame->PiggyBankButton);
    buttons.push_back({"in game", sm->StateGame->PiggyBankButton});
    for (const Where& w : buttons) {
        SCOPED_TRACE(w.name);
        w.button->UpdateProgress();
        ASSERT_TRUE(w.button->Progress);
        ASSERT_EQ(w.button->Progress->text, "1020/2000");
        engine::ui::Image* face = nullptr;
        for (engine::Transform* k : w.button->transform().children())
            if (k->gameObject().name() == "Face") face = k->gameObject().GetComponent<engine::ui::Image>();
        ASSERT_TRUE(face);
        const engine::Rect box = OnScreen(*face);
        const float r = std::min(face->radius * box.w / face->rectTransform()->Size().x, std::min(box.w, box.h) / 2);
        const engine::Rect area{box.x - 20, box.y - 20, box.w + 40, box.h + 40};
        auto with = Grab(area);
        const std::string text = w.button->Progress->text;
        w.button->Progress->text = "";
        auto without = Grab(area);
        w.button->Progress->text = text;
        // Inside the rounded rectangle, with a pixel to spare for smoothing.
        auto onFace = [&](float x, float y) {
            const float cx = std::clamp(x, box.x + r, box.x + box.w - r);
            const float cy = std::clamp(y, box.y + r, box.y + box.h - r);
            return std::hypot(x - cx, y - cy) <= r + 1.5f;
        };
        size_t ink = 0, off = 0;
        for (size_t i = 0; i < with.size(); ++i) {
            if (with[i] == without[i]) continue;
            ++ink;
            const float x = area.x + static_cast<float>(i % static_cast<size_t>(area.w)) + 0.5f;
            const float y = area.y + static_cast<float>(i / static_cast<size_t>(area.w)) + 0.5f;
            off += !onFace(x, y);
        }
        EXPECT_GT(ink, 50u) << "the count is drawn";
        EXPECT_EQ(off, 0u) << "pixels of the count off the face, of " << ink;
    }
}

TEST_F(ScreenPicturesTest, TheColourHammerShopPicturesTheNumberTheHammerWouldTake) {
    PlayFromHome();
    GameManager* board = gm;
    for (auto [index, x] : {std::pair{4, -1.5f}, {2, 0.0f}, {5, 1.5f}})
        board->RestoreBlock({x, 0.5f, 0}, {0, 0, 0}, index);
    Frames(2);
    sm->LoadPopup("ShopHammerColor", true);
    Seconds(0.5f);
    auto* shop = Screen<ShopHammerColor>("ShopHammerColor");
    ASSERT_TRUE(shop);
    ASSERT_EQ(shop->PicturedCubes.size(), 3u) << "the shop's picture and both packs";
    const engine::Color eight = ColorForIndex(board->BlockColors, 2);
    for (const auto& cube : shop->PicturedCubes) {
        ASSERT_TRUE(cube.face && cube.number);
        EXPECT_EQ(cube.number->text, "8");
        EXPECT_EQ(cube.face->color.r, eight.r);
        EXPECT_EQ(cube.face->color.g, eight.g);
        EXPECT_EQ(cube.face->color.b, eight.b);
        // And the face is drawn in that colour, at its middle.
        engine::Rect r = OnScreen(*cube.face);
        app_->Render(*screen_);
        engine::Color seen = screen_->PixelAt(static_cast<int>(r.x + r.w * 0.2f), static_cast<int>(r.y + r.h * 0.75f));
        EXPECT_LT(std::fabs(seen.r - eight.r) + std::fabs(seen.g - eight.g) + std::fabs(seen.b - eight.b), 0.35f);
    }
}

}  // namespace
}  // namespace pellix::testing

namespace pellix::testing {
namespace {

// The window draws only frames that show something new, so a screen that
// never comes to rest keeps a software renderer drawing sixty times a second.
TEST_F(ScreenPicturesTest, TheHomeScreenComesToRestAndAShotMovesTheBoard) {
    auto sum = [&] {
        screen_->SetProbing(true);
        app_->Render(*screen_);
        screen_->SetProbing(false);
        return screen_->LastSignature();
    };
    Seconds(3);
    // The stars on the home pop-up twinkle for ever: the UI may change, in
    // small places, but nothing else does, and what changes is decoration
    // (which a window shows at a low rate).
    const engine::FrameSignature home = sum();
    engine::FrameSignature shown = home;
    int changes = 0;
    auto decorationOnly = [&](const engine::FrameSignature& a, const engine::FrameSignature& b) {
        for (const engine::FrameSignature::Item& item : a.ui)
            if (std::find(b.ui.begin(), b.ui.end(), item) == b.ui.end()) {
                ++changes;
                if (!item.ambient) return false;
            }
        return true;
    };
    for (int i = 0; i < 120; ++i) {
        Frames(1);
        const engine::FrameSignature now = sum();
        ASSERT_EQ(now.base, home.base) << "frame " << i << " after the home screen settled";
        EXPECT_TRUE(decorationOnly(now, shown) && decorationOnly(shown, now)) << "frame " << i;
        shown = now;
    }
    EXPECT_GT(changes, 0) << "the stars twinkled";
    PlayFromHome();
    Seconds(2);
    const engine::FrameSignature board = sum();
    Frames(30);
    EXPECT_EQ(sum().base, board.base) << "the board at rest (the hint to shoot moves over it)";
    engine::Input::PointerDown({540, 1200});
    engine::Input::PointerMove({600, 1200});
    engine::Input::PointerUp();
    engine::FrameSignature last = board;
    for (int i = 0; i < 20; ++i) {
        Frames(1);
        const engine::FrameSignature now = sum();
        EXPECT_NE(now.base, last.base) << "frame " << i << " of the shot";
        last = now;
    }
}

}  // namespace
}  // namespace pellix::testing
