#pragma once
// The sound device through SDL: our own mix bus (headroom and a limiter, see
// audio_mix.h) fills SDL's buffers from its audio thread.

#include <SDL.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio_mix.h"
#include "engine/audio.h"

namespace engine {

class SdlMixerOutput : public AudioOutput {
public:
    /// Null with the reason in `error` when SDL cannot open the device.
    static std::unique_ptr<SdlMixerOutput> Open(const Audio::DeviceSettings& settings,
                                                std::string* error);
    ~SdlMixerOutput() override;

    Voice Play(const AudioClip& clip, float volume, bool loop) override;
    void Pause(Voice voice) override;
    void Resume(Voice voice) override;
    void Stop(Voice voice) override;
    bool IsPlaying(Voice voice) const override;
    bool IsPaused(Voice voice) const override;
    bool MixesToDevice() const override { return true; }

    const std::string& driver() const { return driver_; }

private:
    SdlMixerOutput() = default;
    static void SDLCALL Fill(void* self, Uint8* stream, int len);
    /// The clip in the device's format, converted once.
    std::shared_ptr<const std::vector<std::int16_t>> Converted(const AudioClip& clip);

    std::map<std::uint64_t, std::shared_ptr<const std::vector<std::int16_t>>> converted_;
    SDL_AudioDeviceID device_ = 0;
    std::string driver_;
    int frequency_ = 0;
    int channels_ = 0;
    mutable std::mutex mutex_;  // the bus, between this thread and SDL's
    std::unique_ptr<MixBus> bus_;
};

}  // namespace engine
