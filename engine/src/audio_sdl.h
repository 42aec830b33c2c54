#pragma once
// The SDL mixer on a sound device: one mixer channel per playing voice.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"

struct Mix_Chunk;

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
    /// The mixer channel that still plays `voice`, or -1.
    int ChannelOf(Voice voice) const;
    Mix_Chunk* ChunkFor(const AudioClip& clip);
    int FreeChannel();

    struct Converted {
        std::vector<unsigned char> bytes;  // in the device's format; the chunk points here
        Mix_Chunk* chunk = nullptr;
    };
    std::map<std::uint64_t, std::unique_ptr<Converted>> chunks_;
    std::vector<Voice> owner_;  // the voice each mixer channel was last given
    std::string driver_;
    int frequency_ = 0;
    unsigned short format_ = 0;
    int channels_ = 0;
};

}  // namespace engine
