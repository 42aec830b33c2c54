// The game's one seed drives two streams: the deal, and the effects that only
// look random. Both replay from the seed, in every process and on every
// standard library, and neither moves the other.

#include <gtest/gtest.h>

#include <vector>

#include "engine/random.h"

namespace {

std::vector<float> Deal(int n) {
    std::vector<float> v;
    for (int i = 0; i < n; ++i) v.push_back(engine::Random::value());
    return v;
}

std::vector<float> Effects(int n) {
    std::vector<float> v;
    for (int i = 0; i < n; ++i) v.push_back(engine::EffectRandom::Range(-1.0f, 1.0f));
    return v;
}

TEST(RandomTest, EffectsReplayFromTheSeedAndNeverChangeTheDeal) {
    engine::Random::InitState(5);
    const auto quietDeal = Deal(8);

    engine::Random::InitState(5);
    const auto effects = Effects(100);
    EXPECT_EQ(Deal(8), quietDeal) << "effects drew from the deal";

    engine::Random::InitState(5);
    EXPECT_EQ(Effects(100), effects) << "a second game in the same process differs";
    engine::Random::InitState(6);
    EXPECT_NE(Effects(100), effects);
}

// Computed from the generator's arithmetic alone: a standard library or
// platform that changed these would break every recorded game.
TEST(RandomTest, DrawsAreTheSameEverywhere) {
    engine::Random::InitState(1);
    const std::uint64_t deal = engine::Random::Next();
    const std::uint64_t fx = engine::EffectRandom::Next();
    engine::Random::InitState(1);
    EXPECT_EQ(engine::Random::Next(), deal);
    EXPECT_EQ(engine::EffectRandom::Next(), fx);
    EXPECT_EQ(deal, 0xb3f2af6d0fc710c5ULL);
    EXPECT_NE(deal, fx);
    for (int i = 0; i < 1000; ++i) {
        int r = engine::EffectRandom::Range(-100, 100);
        ASSERT_GE(r, -100);
        ASSERT_LT(r, 100);
    }
}

}  // namespace
