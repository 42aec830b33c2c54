#include "engine/random.h"

namespace engine {
namespace {
// splitmix64 seeding + xoshiro256**: small, fast and identical everywhere.
std::uint64_t g_s[4];

std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

struct Init {
    Init() { Random::InitState(20261223); }
} g_init;
}  // namespace

void Random::InitState(std::uint64_t seed) {
    std::uint64_t x = seed;
    for (auto& s : g_s) s = SplitMix(x);
}

std::uint64_t Random::Next() {
    const std::uint64_t result = Rotl(g_s[1] * 5, 7) * 9;
    const std::uint64_t t = g_s[1] << 17;
    g_s[2] ^= g_s[0];
    g_s[3] ^= g_s[1];
    g_s[1] ^= g_s[2];
    g_s[0] ^= g_s[3];
    g_s[2] ^= t;
    g_s[3] = Rotl(g_s[3], 45);
    return result;
}

float Random::value() {
    // 24 bits over 2^24 - 1 reaches both 0 and 1.
    return static_cast<float>(Next() >> 40) / 16777215.0f;
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    return static_cast<int>(minInclusive + static_cast<std::int64_t>(Next() % span));
}

float Random::Range(float min, float max) { return min + (max - min) * value(); }

}  // namespace engine
