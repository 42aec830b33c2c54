#include "audio_mix.h"

#include <algorithm>
#include <cmath>

namespace engine {

// ---- The limiter -------------------------------------------------------------------
//
// Each frame entering needs at most the gain kCeiling / its peak. The gain
// given to a frame leaving the delay line is the mean, over the last
// lookAhead frames, of the lowest need within the lookAhead frames that
// followed each of them (released slowly upwards): every term of that mean
// is at most the leaving frame's own need, so the frame ends under the
// ceiling, and the mean turns a sudden need into a ramp as long as the
// look-ahead.

PeakLimiter::PeakLimiter(int frequency, int channels)
    : channels_(std::max(1, channels)),
      lookAhead_(std::max(2, static_cast<int>(std::lround(kLookAheadSeconds * std::max(1, frequency))))),
      release_(1.0f - std::exp(-1.0f / (kReleaseSeconds * static_cast<float>(std::max(1, frequency))))),
      delay_(static_cast<std::size_t>(lookAhead_ * channels_), 0.0f),
      needed_(static_cast<std::size_t>(lookAhead_), 1.0f),
      smoothed_(static_cast<std::size_t>(lookAhead_), 1.0f),
      smoothedSum_(lookAhead_) {}

void PeakLimiter::Process(const float* in, std::int16_t* out, int frames) {
    const std::size_t c = static_cast<std::size_t>(channels_);
    const std::size_t span = static_cast<std::size_t>(lookAhead_);
    for (int f = 0; f < frames; ++f) {
        const float* frame = in + static_cast<std::size_t>(f) * c;
        float peak = 0;
        for (std::size_t k = 0; k < c; ++k) peak = std::max(peak, std::abs(frame[k]));
        const std::size_t slot = static_cast<std::size_t>(at_);
        std::copy_n(frame, c, delay_.begin() + static_cast<std::ptrdiff_t>(slot * c));
        needed_[slot] = peak > kCeiling ? kCeiling / peak : 1.0f;

        // The frame that leaves is the oldest of the window just taken.
        const float lowest = *std::min_element(needed_.begin(), needed_.end());
        held_ = std::min(lowest, held_ + (1.0f - held_) * release_);
        // The last thousandth is not heard; snapping it makes quiet sound
        // pass exactly as it came once a peak is long gone.
        if (held_ > 0.999f && lowest >= 1.0f) held_ = 1.0f;
        smoothedSum_ += held_ - smoothed_[slot];
        smoothed_[slot] = held_;
        at_ = static_cast<int>((slot + 1) % span);
        // Recounted once a round, so that rounding cannot creep into the sum.
        if (at_ == 0) {
            smoothedSum_ = 0;
            for (float s : smoothed_) smoothedSum_ += s;
        }
        const float gain = static_cast<float>(smoothedSum_ / static_cast<double>(span));
        lastGain_ = gain;
        const float* leaving = delay_.data() + static_cast<std::size_t>(at_) * c;
        std::int16_t* o = out + static_cast<std::size_t>(f) * c;
        for (std::size_t k = 0; k < c; ++k) {
            // The clamp only catches rounding: the gain already keeps to the ceiling.
            const float v = std::clamp(leaving[k] * gain, -kCeiling, kCeiling);
            o[k] = static_cast<std::int16_t>(std::lround(v * 32767.0f));
        }
    }
}

// ---- The bus -----------------------------------------------------------------------

MixBus::MixBus(int frequency, int channels)
    : channels_(std::max(1, channels)), limiter_(frequency, channels) {}

MixBus::Voice* MixBus::Find(AudioOutput::Voice id) {
    for (Voice& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

const MixBus::Voice* MixBus::Find(AudioOutput::Voice id) const {
    for (const Voice& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

bool MixBus::Play(AudioOutput::Voice id, std::shared_ptr<const std::vector<std::int16_t>> pcm,
                  float volume, bool loop) {
    if (!pcm || voices_.size() >= kMaxVoices) return false;
    Voice v;
    v.id = id;
    v.pcm = std::move(pcm);
    v.volume = std::clamp(volume, 0.0f, 1.0f);
    v.loop = loop;
    voices_.push_back(std::move(v));
    return true;
}

void MixBus::Pause(AudioOutput::Voice id) {
    if (Voice* v = Find(id)) v->paused = true;
}

void MixBus::Resume(AudioOutput::Voice id) {
    if (Voice* v = Find(id)) v->paused = false;
}

void MixBus::Stop(AudioOutput::Voice id) {
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == id; }),
                  voices_.end());
}

bool MixBus::Has(AudioOutput::Voice id) const { return Find(id) != nullptr; }

bool MixBus::IsPaused(AudioOutput::Voice id) const {
    const Voice* v = Find(id);
    return v && v->paused;
}

void MixBus::Render(std::int16_t* out, int frames) {
    const std::size_t n = static_cast<std::size_t>(std::max(0, frames)) * static_cast<std::size_t>(channels_);
    sum_.assign(n, 0.0f);
    for (Voice& v : voices_) {
        if (v.paused) continue;
        const std::vector<std::int16_t>& pcm = *v.pcm;
        const float gain = v.volume * kHeadroom / 32768.0f;
        for (std::size_t i = 0; i < n && !pcm.empty();) {
            if (v.at >= pcm.size()) {
                if (!v.loop) break;
                v.at = 0;
            }
            const std::size_t run = std::min(n - i, pcm.size() - v.at);
            for (std::size_t k = 0; k < run; ++k) sum_[i + k] += static_cast<float>(pcm[v.at + k]) * gain;
            i += run;
            v.at += run;
        }
    }
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [](const Voice& v) {
                                     return (!v.loop || v.pcm->empty()) && v.at >= v.pcm->size();
                                 }),
                  voices_.end());
    limiter_.Process(sum_.data(), out, frames);
}

}  // namespace engine
