// The sum that reaches the sound device: headroom, and a limiter that keeps
// pile-ups of loud effects under full scale without making the rest quieter.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio_mix.h"

namespace {

using engine::MixBus;
using engine::PeakLimiter;
using Pcm = std::shared_ptr<const std::vector<std::int16_t>>;

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

/// Stereo: a sine at `hz` whose peak is `peak` of full scale.
Pcm Tone(double seconds, double hz, double peak) {
    auto s = std::make_shared<std::vector<std::int16_t>>();
    const int frames = static_cast<int>(seconds * kRate);
    for (int i = 0; i < frames; ++i) {
        auto v = static_cast<std::int16_t>(std::lround(peak * 32767 * std::sin(2 * kPi * hz * i / kRate)));
        s->push_back(v);
        s->push_back(v);
    }
    return s;
}

std::vector<std::int16_t> Render(MixBus& bus, double seconds) {
    std::vector<std::int16_t> out(static_cast<size_t>(seconds * kRate) * 2);
    // In device-sized buffers, as SDL asks for them.
    for (size_t at = 0; at < out.size(); at += 1024 * 2)
        bus.Render(out.data() + at, static_cast<int>(std::min<size_t>(1024, (out.size() - at) / 2)));
    return out;
}

int Peak(const std::vector<std::int16_t>& s, size_t from = 0, size_t to = SIZE_MAX) {
    int p = 0;
    for (size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::abs(static_cast<int>(s[i])));
    return p;
}

TEST(MixBus, PileUpsOfLoudEffectsStayUnderTheCeilingAndLoud) {
    struct Case {
        const char* name;
        int voices;
        double peak;  // of each voice
    };
    const int ceiling = static_cast<int>(PeakLimiter::kCeiling * 32767) + 1;
    for (Case c : {Case{"one at full scale", 1, 1.0}, Case{"two made loud", 2, 0.8},
                   Case{"five made loud", 5, 0.8}, Case{"forty", 40, 0.8}}) {
        SCOPED_TRACE(c.name);
        MixBus bus(kRate, 2);
        for (int v = 0; v < c.voices; ++v)
            ASSERT_TRUE(bus.Play(v, Tone(0.5, 220.0 * (1 + 0.25 * v), c.peak), 1, false));
        auto out = Render(bus, 0.6);
        EXPECT_LE(Peak(out), ceiling);
        EXPECT_EQ(std::count_if(out.begin(), out.end(), [](std::int16_t s) { return s >= 32767 || s <= -32767; }),
                  0);
        // Lowered by no more than the headroom takes and the ceiling holds back.
        const double expected = std::min(c.voices * c.peak * MixBus::kHeadroom, 1.0 * PeakLimiter::kCeiling);
        EXPECT_GT(Peak(out), 0.8 * expected * 32767);
    }
}

TEST(MixBus, SoundUnderTheCeilingPassesUntouchedAndTheGainComesBackAfterAPeak) {
    // A pile-up for a fifth of a second, then one quiet tone alone.
    MixBus bus(kRate, 2);
    Pcm quiet = Tone(1.5, 330, 0.3);
    for (int v = 0; v < 6; ++v) bus.Play(100 + v, Tone(0.2, 200.0 + 37 * v, 0.8), 1, false);
    bus.Play(1, quiet, 1, false);
    auto out = Render(bus, 1.4);

    PeakLimiter probe(kRate, 2);
    const size_t latency = static_cast<size_t>(probe.LatencyFrames()) * 2;
    // Well after the pile-up, the quiet tone is as it went in, under the
    // headroom alone, sample for sample.
    size_t off = 0;
    for (size_t i = static_cast<size_t>(0.9 * kRate) * 2; i < out.size(); ++i) {
        const double want = (*quiet)[i - latency] * MixBus::kHeadroom;
        if (std::abs(out[i] - want) > 1.5) ++off;
    }
    EXPECT_EQ(off, 0u);
    EXPECT_LE(Peak(out, 0, static_cast<size_t>(0.25 * kRate) * 2), static_cast<int>(PeakLimiter::kCeiling * 32767) + 1);
}

TEST(MixBus, VoicesPauseWhereTheyAreLoopAndGoWhenDone) {
    MixBus bus(kRate, 1);
    auto ramp = std::make_shared<std::vector<std::int16_t>>();
    for (int i = 1; i <= 1000; ++i) ramp->push_back(static_cast<std::int16_t>(i * 10));
    ASSERT_TRUE(bus.Play(1, ramp, 1, false));
    ASSERT_TRUE(bus.Play(2, ramp, 1, true));
    bus.Pause(2);
    std::vector<std::int16_t> out(600);
    bus.Render(out.data(), 600);
    EXPECT_TRUE(bus.Has(1));
    EXPECT_TRUE(bus.IsPaused(2));
    bus.Resume(2);
    std::vector<std::int16_t> more(3000);
    bus.Render(more.data(), 3000);
    EXPECT_FALSE(bus.Has(1)) << "a voice that does not loop goes at its end";
    EXPECT_TRUE(bus.Has(2)) << "a looping voice plays on";
    // From its first sample after the pause, and over its end from the start again.
    const size_t latency = static_cast<size_t>(PeakLimiter(kRate, 1).LatencyFrames());
    const size_t resumed = 600;  // where the paused voice began in the whole output
    out.insert(out.end(), more.begin(), more.end());
    auto heard = [&](size_t i) { return static_cast<int>(out[i + latency]); };
    for (size_t k : {size_t{0}, size_t{500}, size_t{999}, size_t{1000}, size_t{1500}}) {
        const int ownSample = (*ramp)[k % 1000];
        const int other = resumed + k < 1000 ? (*ramp)[resumed + k] : 0;
        EXPECT_NEAR(heard(resumed + k), (ownSample + other) * MixBus::kHeadroom, 1.0) << k;
    }
    bus.Stop(2);
    EXPECT_FALSE(bus.Has(2));

    for (std::size_t v = 0; v < MixBus::kMaxVoices; ++v) ASSERT_TRUE(bus.Play(static_cast<int>(10 + v), ramp, 1, true));
    EXPECT_FALSE(bus.Play(9999, ramp, 1, true)) << "a full bus drops the new sound";
}

}  // namespace
