/*
 * Keeps two separate generator states, g_s for Random and g_fx for EffectRandom, both filled from
 * one seed by InitState. Each draw advances its own state through Xoshiro, and the raw 64 bits
 * then become a float through Unit or an int through InRange. The same seed and the same order of
 * calls therefore repeat the same numbers.
 */
#include "engine/random.h"

namespace engine {
namespace {
// splitmix64 seeding + xoshiro256**: small, fast and identical everywhere.
std::uint64_t g_s[4];
std::uint64_t g_fx[4];

std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

std::uint64_t Xoshiro(std::uint64_t (&s)[4]) {
    const std::uint64_t result = Rotl(s[1] * 5, 7) * 9;
    const std::uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 45);
    return result;
}

// 24 bits over 2^24 - 1 reaches both 0 and 1.
float Unit(std::uint64_t bits) { return static_cast<float>(bits >> 40) / 16777215.0f; }

// The span is taken in 64 bits because the full int range would overflow an int. It must be above
// zero, which both callers check first, or the modulo would divide by zero. Bits of 17 with bounds
// -3 and 4 give span 7, remainder 3 and result 0.
int InRange(std::uint64_t bits, int minInclusive, int maxExclusive) {
    auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    return static_cast<int>(minInclusive + static_cast<std::int64_t>(bits % span));
}

struct Init {
    Init() { Random::InitState(20261223); }
} g_init;
}  // namespace

void Random::InitState(std::uint64_t seed) {
    std::uint64_t x = seed;
    for (auto& s : g_s) s = SplitMix(x);
    // The effect stream starts elsewhere in the seed sequence: both follow the
    // one seed, and neither draws from the other.
    std::uint64_t y = seed ^ 0x6a09e667f3bcc909ULL;
    for (auto& s : g_fx) s = SplitMix(y);
}

std::uint64_t Random::Next() { return Xoshiro(g_s); }
float Random::value() { return Unit(Next()); }
int Random::Range(int minInclusive, int maxExclusive) {
    // An empty or reversed range returns without drawing, so the stream does not advance.
    if (maxExclusive <= minInclusive) return minInclusive;
    return InRange(Next(), minInclusive, maxExclusive);
}
float Random::Range(float min, float max) { return min + (max - min) * value(); }

std::uint64_t EffectRandom::Next() { return Xoshiro(g_fx); }
float EffectRandom::value() { return Unit(Next()); }
int EffectRandom::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    return InRange(Next(), minInclusive, maxExclusive);
}
float EffectRandom::Range(float min, float max) { return min + (max - min) * value(); }

}  // namespace engine
