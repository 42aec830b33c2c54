#pragma once
// The sum of the playing voices, as it reaches the sound device. Sound effects
// are made loud on their own, so two at once would add up past full scale:
// the sum is taken in floating point, lowered by a fixed headroom, and led
// through a peak limiter that keeps every sample under a ceiling below full
// scale. No sample is ever cut off flat at ±32767.
//
// Not thread-safe: the device's output locks around it.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio.h"

namespace engine {

/// Holds loud peaks under a ceiling without flattening them: it looks a
/// little ahead, lowers the gain smoothly before a peak and lets it back up
/// slowly afterwards. Quiet sound passes unchanged, a little delayed.
class PeakLimiter {
public:
    /// Linear ceiling: about -1 dBFS.
    static constexpr float kCeiling = 0.89f;
    static constexpr float kLookAheadSeconds = 0.0015f;
    static constexpr float kReleaseSeconds = 0.08f;

    PeakLimiter(int frequency, int channels);

    /// `in`: `frames` interleaved frames of floating-point sound (1 = full
    /// scale). `out`: the same number of 16-bit frames, `LatencyFrames()`
    /// later than the input.
    void Process(const float* in, std::int16_t* out, int frames);
    int LatencyFrames() const { return lookAhead_ - 1; }
    /// The gain applied to the last frame out (1: not limiting).
    float gain() const { return lastGain_; }

private:
    int channels_;
    int lookAhead_;
    float release_;
    std::vector<float> delay_;     // lookAhead_ frames of input
    std::vector<float> needed_;    // per frame: the gain that frame needs
    std::vector<float> smoothed_;  // the released gains, averaged into the applied one
    int at_ = 0;
    float held_ = 1;
    double smoothedSum_;
    float lastGain_ = 1;
};

/// Voices of 16-bit sound in the device's own rate and channels, mixed into
/// it with headroom and the limiter.
class MixBus {
public:
    /// Gain on the sum before the limiter: -6 dB, so two full effects at once
    /// still fit and the limiter only works on pile-ups.
    static constexpr float kHeadroom = 0.5f;
    /// Past this many sounds at once, a new one is dropped.
    static constexpr std::size_t kMaxVoices = 256;

    MixBus(int frequency, int channels);

    /// False when the bus is full. `pcm` is interleaved in the bus's format.
    bool Play(AudioOutput::Voice id, std::shared_ptr<const std::vector<std::int16_t>> pcm,
              float volume, bool loop);
    void Pause(AudioOutput::Voice id);
    void Resume(AudioOutput::Voice id);
    void Stop(AudioOutput::Voice id);
    /// Started, not stopped and not finished (paused or not).
    bool Has(AudioOutput::Voice id) const;
    bool IsPaused(AudioOutput::Voice id) const;

    /// Fills `out` with the next `frames` interleaved frames.
    void Render(std::int16_t* out, int frames);

private:
    struct Voice {
        AudioOutput::Voice id;
        std::shared_ptr<const std::vector<std::int16_t>> pcm;
        std::size_t at = 0;  // next sample
        float volume = 1;
        bool loop = false;
        bool paused = false;
    };
    Voice* Find(AudioOutput::Voice id);
    const Voice* Find(AudioOutput::Voice id) const;

    int channels_;
    std::vector<Voice> voices_;
    std::vector<float> sum_;
    PeakLimiter limiter_;
};

}  // namespace engine
