// What the board shows a player: colours told apart, readable digits on the
// lit faces, no squashed numbers on the tops.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/renderer.h"
#include "engine/screen.h"
#include "game/board/block_color.h"
#include "game/board/constant.h"
#include "game/scenes/game_scene.h"

using namespace pellix;

namespace {

TEST(BoardPalette, EveryNumberStandsApartFromTheTwoBeforeAndAfterIt) {
    const auto table = GameScene::DefaultColors();
    // Every number up to the last index takes a colour from the table, so the
    // wrap from its end to its start counts as neighbours too.
    constexpr float kNeighbour = 38, kTwoAway = 38;
    for (int i = 0; i < Constant::MAX_INDEX && i < 2 * static_cast<int>(table.size()); ++i) {
        engine::Color c = ColorForIndex(table, i);
        EXPECT_GE(ColorDistance(c, ColorForIndex(table, i + 1)), kNeighbour)
            << "index " << i << " and the next";
        EXPECT_GE(ColorDistance(c, ColorForIndex(table, i + 2)), kTwoAway)
            << "index " << i << " and two on";
    }
}

TEST(BoardPalette, ColourMeasuresAgreeWithKnownValues) {
    const engine::Color white{1, 1, 1, 1}, black{0, 0, 0, 1};
    EXPECT_NEAR(ContrastRatio(white, black), 21, 0.01);
    EXPECT_NEAR(ContrastRatio(engine::Color::Hex(0x777777), white), 4.48, 0.02);
    EXPECT_NEAR(ColorDistance(white, black), 100, 0.1);
    EXPECT_NEAR(ColorDistance(engine::Color::Hex(0xff0000), engine::Color::Hex(0x00ff00)), 170.6, 0.5);
}

// Each colour's cube, drawn as the game's camera sees a pile: the digits'
// colour against the face pixels where the number sits, gloss included.
class FaceContrast : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        r = engine::Renderer::CreateHeadless(kW, kH, &error);
        ASSERT_TRUE(r) << error;
        // The camera is framed for the output it draws on, as a frame does.
        engine::Screen::SetOutputSize(kW, kH);
        r->SetCamera(GameScene::MainCamera());
    }
    void TearDown() override { engine::Screen::Reset(); }
    engine::Color Sample(const engine::CubeDraw& c, engine::Vec3 local) {
        engine::Vec2 p = r->WorldToScreen(c.position + c.rotation * local);
        return r->PixelAt(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
    }
    void Draw(const engine::CubeDraw& c) {
        r->BeginFrame(engine::Color::Hex(0x2b3a67), engine::Color::Hex(0x131a33));
        r->DrawCube(c);
        r->EndFrame();
    }
    static constexpr int kW = 540, kH = 960;
    std::unique_ptr<engine::Renderer> r;
};

TEST_F(FaceContrast, DigitsKeepThreeToOneOnEveryFaceThatCarriesThem) {
    const auto table = GameScene::DefaultColors();
    struct Pose {
        engine::Vec3 at;
        float turnDeg;
    };
    // Low and high in the pit, at its sides and middle, square and turned.
    const Pose poses[] = {{{-2, 0.5f, 0}, 0}, {{0, 0.5f, 0}, 0}, {{2, 3.5f, 0}, 0}, {{0, 6.5f, 0}, 45},
                          {{-1, 2.5f, 0}, 30}};
    for (size_t i = 0; i < table.size(); ++i) {
        for (const Pose& pose : poses) {
            engine::CubeDraw c;
            c.position = pose.at;
            c.rotation = engine::Quat::Euler({0, 0, pose.turnDeg});
            c.size = {0.97f, 0.97f, 0.97f};
            c.color = table[i].Block;
            Draw(c);
            // Where the digits sit on the front face: its middle and the top
            // of the text, under the sheen.
            for (engine::Vec3 spot : {engine::Vec3{0, 0, -0.485f}, engine::Vec3{0, 0.2f, -0.485f},
                                      engine::Vec3{-0.25f, -0.15f, -0.485f}}) {
                float ratio = ContrastRatio(Sample(c, spot), table[i].Text);
                EXPECT_GE(ratio, 3.0f) << "colour " << i << " at x " << pose.at.x << " y " << pose.at.y
                                       << " turned " << pose.turnDeg << ", spot y " << spot.y;
            }
        }
    }
}

TEST_F(FaceContrast, TopFacesSeenFromTheShooterCarryNoNumber) {
    engine::CubeDraw c;
    c.position = {0, 0.5f, 0};
    c.size = {0.97f, 0.97f, 0.97f};
    c.color = engine::Color::Hex(0x2f7fe0);
    Draw(c);
    engine::Color bareTop = Sample(c, {0, 0.485f, 0});
    engine::Color bareFront = Sample(c, {0, 0, -0.485f});
    c.label = "8";
    Draw(c);
    EXPECT_LT(std::fabs(Sample(c, {0, 0.485f, 0}).r - bareTop.r) + std::fabs(Sample(c, {0, 0.485f, 0}).g - bareTop.g),
              0.02f)
        << "the top face stays bare";
    EXPECT_GT(std::fabs(Sample(c, {0, 0, -0.485f}).g - bareFront.g), 0.3f) << "the front face shows the 8";
}

}  // namespace
