/*
 * Checks pure helpers by tables of input and expected output: short number texts, squaring of a
 * roll angle, clamped interpolation and the cube colour table. No game or shared state is set up,
 * so the tests are independent of each other and of their order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/board/block_color.h"
#include "game/core/extension_methods.h"
#include "game/scenes/game_scene.h"

using pellix::ExtensionMethods;

TEST(ConvertToSmallText, CompactNumberTexts) {
    struct Case {
        double value;
        // With 4, 9999 is written in full and 12345 becomes 12K; with 10, 1000000 is still written
        // out, with commas.
        int offset;
        const char* text;
    };
    const Case cases[] = {
        {0, 4, "0"},          {0.5, 4, "0"},          {2, 4, "2"},
        {1024, 4, "1024"},    {9999, 4, "9999"},      {12345, 4, "12K"},
        {16384, 4, "16K"},    {131072, 4, "131K"},    {1048576, 4, "1M"},
        {1073741824, 4, "1B"}, {999999, 10, "999999"}, {1000000, 10, "1,000,000"},
        {4294967296.0, 10, "4,294,967,296"}, {1e12, 4, "1T"}, {1e13, 4, "10T"},
        {1e15, 4, "1a"},      {1e104, 4, "100ad"},     {1e105, 4, "1.00E105"},
        // Values no play makes but a sum can: never an integer conversion out of range.
        {-5, 4, "0"}, {std::nan(""), 10, "0"}, {1e19, 30, "10b"},
        {std::numeric_limits<double>::max(), 10, "1.80E308"},
        {std::numeric_limits<double>::infinity(), 4, "1.80E308"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExtensionMethods::ConvertToSmallText(c.value, c.offset), c.text) << c.value;
}

TEST(ConvertToSmallText, EveryCubeNumberFitsOnAFace) {
    // Three digits and one suffix letter make four characters, as in 131K; a two-letter suffix as
    // in 100ad would be too long.
    for (int i = 0; i < 60; ++i) {
        std::string t = ExtensionMethods::ConvertToSmallText(ExtensionMethods::ValueOfIndex(i), 4);
        EXPECT_LE(t.size(), 4u) << "index " << i << " gives " << t;
    }
}

TEST(ConvertToRightAngle, SquaresTheRollAndKeepsXY) {
    struct Case {
        float z, expected;
    };
    // Whole quarter turns drop out, and a rest above 45 loses another 90: 350 leaves 80, which
    // gives -10. Exactly 45 stays, as 135 shows, and -60 is not turned into 30.
    for (Case c : {Case{350, -10}, Case{-60, -60}, Case{44, 44}, Case{46, -44}, Case{90, 0},
                   Case{135, 45}, Case{0, 0}}) {
        engine::Vec3 r = ExtensionMethods::ConvertToRightAngle({12, 34, c.z});
        EXPECT_FLOAT_EQ(r.z, c.expected) << c.z;
        EXPECT_FLOAT_EQ(r.x, 12);
        EXPECT_FLOAT_EQ(r.y, 34);
    }
}

TEST(Lerp, ClampsT) {
    EXPECT_DOUBLE_EQ(ExtensionMethods::Lerp(10, 20, 0.5f), 15);
    // Without the clamp, -1 would give 0 and 3 would give 40.
    EXPECT_DOUBLE_EQ(ExtensionMethods::Lerp(10, 20, -1), 10);
    EXPECT_DOUBLE_EQ(ExtensionMethods::Lerp(10, 20, 3), 20);
}

TEST(BlockColors, TableWrapsAndNeighboursDiffer) {
    auto table = pellix::GameScene::DefaultColors();
    ASSERT_GE(table.size(), 16u);
    EXPECT_EQ(pellix::ColorForIndex(table, 16), pellix::ColorForIndex(table, 0));
    EXPECT_EQ(pellix::ColorForIndex(table, 17), pellix::ColorForIndex(table, 1));
    // Starting j at i + 1 compares each pair once, and not just neighbours.
    for (size_t i = 0; i < table.size(); ++i)
        for (size_t j = i + 1; j < table.size(); ++j)
            EXPECT_NE(table[i].Block, table[j].Block) << i << " and " << j;
}
