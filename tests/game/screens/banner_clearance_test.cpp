// Nothing covers a control: on the in-game screen (with the piggy offer up)
// and on every pop-up, with and without a banner at the bottom, a finger on
// the centre of every button drawn there lands on that button; and the piggy
// offer lies over no cube and no other control.

#include "screens_fixture.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/renderer.h"
#include "engine/screen.h"
#include "engine/ui/finger.h"
#include "engine/ui/ui_system.h"
#include "game/persistence/game_data.h"
#include "game/scenes/game_scene.h"
#include "game/screens/state_game.h"
#include "game/services/game_services.h"
#include "platform/local_ad_network.h"

namespace pellix::testing {
namespace {

using engine::Rect;
using engine::ui::Button;

bool Overlaps(Rect a, Rect b) { return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h; }

std::string PathOf(const Button& b) { return engine::ui::PathOf(b.gameObject()); }

/// Where a cube centred at `p` is drawn: the box around its eight corners.
Rect CubeOnScreen(engine::Vec3 p) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (float dx : {-0.5f, 0.5f})
        for (float dy : {-0.5f, 0.5f})
            for (float dz : {-0.5f, 0.5f}) {
                engine::Vec2 s = engine::Screen::Mapping().ToReference(engine::Renderer::WorldToScreen(
                    GameScene::MainCamera(), engine::Screen::outputWidth(), engine::Screen::outputHeight(),
                    p + engine::Vec3{dx, dy, dz}));
                x0 = std::min(x0, s.x), y0 = std::min(y0, s.y), x1 = std::max(x1, s.x), y1 = std::max(y1, s.y);
            }
    return {x0, y0, x1 - x0, y1 - y0};
}

/// The game with its own services over the local ad network, whose banner
/// strip is drawn and takes touches like the rest of the interface.
class BannerClearanceTest : public ScreensTest {
protected:
    void BeforeBoot() override {
        ScreensTest::BeforeBoot();
        makeServices = [] {
            platform::LocalAdConfig config;
            config.latency = 0.05;
            return std::make_unique<GameServices>(std::make_shared<platform::LocalAdNetwork>(config));
        };
    }
    void AfterBoot() override { sm = StateManager::instance(); }
    void TearDown() override {
        ScreensTest::TearDown();
        makeServices = nullptr;
    }

    void Banner(bool on) {
        if (on) Services::Get().ShowBanner();
        else Services::Get().HideBanner();
        Seconds(0.3f);
        platform::LocalAdNetwork::Banner b = platform::InstalledLocalAdNetwork()->banner();
        ASSERT_EQ(b.loaded && b.visible, on);
    }
    /// Where the banner strip is drawn.
    Rect Strip() {
        engine::GameObject* banner = engine::World::Current()->Find("Banner");
        for (engine::Transform* t : banner->transform().children())
            if (t->gameObject().name() == "Strip")
                return engine::ui::UiSystem::Current()->ToScreen(*t->gameObject().GetComponent<engine::ui::RectTransform>());
        ADD_FAILURE() << "no banner strip";
        return {};
    }
    /// Every button drawn on the screen, greyed ones too.
    std::vector<Button*> Drawn(const GameState& screen) {
        std::vector<Button*> out;
        std::vector<const engine::Transform*> todo{&screen.transform()};
        for (size_t i = 0; i < todo.size(); ++i) {
            if (auto* b = todo[i]->gameObject().GetComponent<Button>()) {
                engine::ui::Reach r = engine::ui::CheckFinger(engine::ui::UiSystem::Current(), *b).reach;
                if (r != engine::ui::Reach::Inactive && r != engine::ui::Reach::Hidden) out.push_back(b);
            }
            for (const engine::Transform* k : todo[i]->children()) todo.push_back(k);
        }
        return out;
    }
    /// Each drawn button of the screen on top is reached at its centre, and
    /// none reaches under the banner while it shows.
    void ExpectEveryButtonReachable(const GameState& screen, bool banner) {
        SCOPED_TRACE(screen.Name() + (banner ? " with the banner" : " without a banner"));
        auto* ui = engine::ui::UiSystem::Current();
        std::vector<Button*> drawn = Drawn(screen);
        EXPECT_FALSE(drawn.empty());
        std::vector<Button*> reachable = engine::ui::ReachableButtons(ui, screen.gameObject());
        for (Button* b : drawn) {
            engine::ui::FingerCheck c = engine::ui::CheckFinger(ui, *b);
            EXPECT_TRUE(c.reachable()) << PathOf(*b) << " is " << c.Describe();
            if (banner) {
                Rect r = ui->ToScreen(*b->gameObject().GetComponent<engine::ui::RectTransform>());
                EXPECT_FALSE(Overlaps(r, Strip())) << PathOf(*b) << " reaches under the banner";
            }
        }
        EXPECT_EQ(reachable.size(), drawn.size());
    }
    void OpenOffer(StateGame& game) {
        game.AddCoinToPiggyBankAnimation();
        Seconds(1.5f);
        ASSERT_TRUE(game.piggyBankStartCountDown);
        ASSERT_EQ(game.CgPiggyBankVideo->alpha, 1.0f);
    }
};

TEST_F(BannerClearanceTest, EveryButtonOfTheHudAndOfEveryPopupIsReachableWithAndWithoutABanner) {
    PlayFromHome();
    auto* game = Screen<StateGame>("Game");
    ASSERT_NE(game, nullptr);
    GameData::IncreaseHammeQuanlity(2);
    GameData::IncreaseBoosterColorQuanlity(2);
    game->UpdateBoosterHammerQuanlity();
    gm->RestoreBlock({1, 0.5f, 0}, {0, 0, 0}, 1);
    game->HammerColor->gameObject().SetActive(true);  // the colour hammer's button shows too
    std::vector<Rect> gauge;
    for (bool banner : {false, true}) {
        sm->CloseAllNow();
        Banner(banner);
        OpenOffer(*game);
        ExpectEveryButtonReachable(*game, banner);
        gauge.push_back(engine::ui::UiSystem::Current()->ToScreen(*gm->ImageCoutDown->rectTransform()));
        game->HidePiggyFreeCoin(false);
        for (GameState* p : sm->popups) {
            sm->CloseAllNow();
            sm->LoadPopup(p->Name(), false);
            Banner(banner);  // over every pop-up, although some hide it
            Seconds(0.5f);
            ASSERT_EQ(Popups(), (std::vector<std::string>{p->Name()}));
            ExpectEveryButtonReachable(*p, banner);
        }
    }
    // The drop-timer gauge belongs with the board, which a banner does not move.
    EXPECT_EQ(gauge[0].y, gauge[1].y);
}

TEST_F(BannerClearanceTest, ThePiggyOfferLiesOverNoCubeAndNoControl) {
    PlayFromHome();
    auto* game = Screen<StateGame>("Game");
    // A full bottom row, and one cube more on each side.
    for (float x : {-2.0f, -1.0f, 0.0f, 1.0f, 2.0f}) gm->RestoreBlock({x, 0.5f, 0}, {0, 0, 0}, 3);
    for (float x : {-2.0f, 2.0f}) gm->RestoreBlock({x, 1.5f, 0}, {0, 0, 0}, 5);
    Seconds(1);
    auto* ui = engine::ui::UiSystem::Current();
    for (bool banner : {false, true}) {
        SCOPED_TRACE(banner ? "with the banner" : "without a banner");
        Banner(banner);
        OpenOffer(*game);
        Rect offer = ui->ToScreen(*game->RtPiggyBankVideo);
        for (Block* b : gm->Blocks()) {
            engine::Vec3 p = b->transform().position();
            EXPECT_FALSE(Overlaps(offer, CubeOnScreen(p))) << "the cube at " << p.x << ", " << p.y;
        }
        for (Button* b : engine::ui::ReachableButtons(ui, game->gameObject())) {
            if (b == game->PiggyBankFreeVideo) continue;
            Rect r = ui->ToScreen(*b->gameObject().GetComponent<engine::ui::RectTransform>());
            EXPECT_FALSE(Overlaps(offer, r)) << PathOf(*b);
        }
        if (banner) {
            EXPECT_FALSE(Overlaps(offer, Strip()));
        }
        game->HidePiggyFreeCoin(false);
    }
}

}  // namespace
}  // namespace pellix::testing
