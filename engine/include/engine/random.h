#pragma once
/// The one random generator of the game. Seeding it replays a game exactly;
/// its draws are computed from raw bits so they match on every platform.

#include <cstdint>

namespace engine {

class Random {
public:
    static void InitState(std::uint64_t seed);
    /// Uniform in [0, 1], both ends included.
    static float value();
    /// Uniform integer in [minInclusive, maxExclusive); min when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    /// Uniform float in [min, max].
    static float Range(float min, float max);
    /// Raw 64 bits, for seeding per-object generators.
    static std::uint64_t Next();
};

/// A second stream of the same generator for what only looks random
/// (particles, sparkles, shuffled decorations). `Random::InitState` seeds it
/// too, so a seed replays it on every platform, yet however many effects a
/// game shows, drawing from it never changes the numbers the game deals.
class EffectRandom {
public:
    /// Uniform in [0, 1], both ends included.
    static float value();
    /// Uniform integer in [minInclusive, maxExclusive); min when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    /// Uniform float in [min, max].
    static float Range(float min, float max);
    static std::uint64_t Next();
};

}  // namespace engine
