#pragma once
/// Sound playback. Clips are decoded PCM; an `AudioOutput` plays them on
/// numbered voices. `Audio` holds the one output of the process: an SDL
/// sound device fed by our mix bus (headroom and a limiter, see
/// src/audio_mix.h) once `OpenDevice` succeeds, else a silent output
/// that keeps the state of every voice it is asked for (headless runs, and a
/// desktop without a sound card). Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/resources.h"

namespace engine {

/// A decoded sound: signed 16-bit samples, interleaved when stereo.
class AudioClip : public Asset {
public:
    AudioClip(std::string name, std::vector<std::int16_t> samples, int frequency, int channels);

    /// Reads a WAV file (any format SDL reads; converted to 16 bit). Null with
    /// the reason in `error` when the file is missing or not a sound.
    static std::shared_ptr<AudioClip> Load(const std::string& path, std::string* error);

    /// Seconds.
    float length() const;
    int frequency() const { return frequency_; }
    int channels() const { return channels_; }
    const std::vector<std::int16_t>& samples() const { return samples_; }
    /// Unique for the run; outputs key their converted copies by it.
    std::uint64_t id() const { return id_; }

private:
    std::vector<std::int16_t> samples_;
    int frequency_;
    int channels_;
    std::uint64_t id_;
};

/// Writes 16-bit PCM as a WAV file. False with the reason in `error`.
bool WriteWav(const std::string& path, const std::vector<std::int16_t>& samples, int frequency,
              int channels, std::string* error);

/// Where voices are mixed. Voice ids are unique for the run across outputs
/// (see `Audio::NewVoiceId`), so a stale id does nothing.
class AudioOutput {
public:
    using Voice = std::int64_t;
    static constexpr Voice kNoVoice = -1;

    virtual ~AudioOutput() = default;
    /// Starts `clip` at `volume` (0..1), once or looping; kNoVoice when it
    /// cannot be played.
    virtual Voice Play(const AudioClip& clip, float volume, bool loop) = 0;
    virtual void Pause(Voice voice) = 0;
    virtual void Resume(Voice voice) = 0;
    virtual void Stop(Voice voice) = 0;
    /// Started, not stopped, not paused and (on a device) not finished.
    virtual bool IsPlaying(Voice voice) const = 0;
    virtual bool IsPaused(Voice voice) const = 0;
    /// True when what is played reaches a sound device (or SDL's disk or
    /// dummy driver); false for the silent output.
    virtual bool MixesToDevice() const = 0;
};

class Audio {
public:
    struct DeviceSettings {
        /// SDL audio driver ("pulseaudio", "alsa", "disk", "dummy", …); empty:
        /// SDL's own choice (which honours SDL_AUDIODRIVER).
        std::string driver;
        /// With the "disk" driver: the file the mix is written to, raw signed
        /// 16-bit little-endian at `frequency` and `channels`. Setting it
        /// without a driver picks "disk".
        std::string outputFile;
        int frequency = 44100;
        int channels = 2;
        /// Sample frames per mixing buffer.
        int bufferFrames = 1024;
    };

    /// Opens the SDL mixer on a sound device and makes it the output. False
    /// with the reason in `error`; the silent output stays in place.
    static bool OpenDevice(const DeviceSettings& settings, std::string* error);
    /// Closes the device (a disk driver's file is complete afterwards) and
    /// puts a fresh silent output in place.
    static void Close();
    /// The name of the open device's driver; empty when none is open.
    static std::string DriverName();

    /// The current output.
    static AudioOutput& Output();
    /// Replaces the output (tests); null: a fresh silent output. Closes an
    /// open device first.
    static void Install(std::unique_ptr<AudioOutput> output);
    /// A voice id never handed out before in this run.
    static AudioOutput::Voice NewVoiceId();
};

/// The silent output: voices keep their state until stopped; nothing is
/// mixed and nothing ends by itself. A stopped voice is forgotten. A headless
/// game plays every effect through it, so a stopped voice's slot (its clip
/// name's room included) serves the next one: once as many voices as ever
/// sound at once have played, playing allocates nothing.
class SilentAudioOutput : public AudioOutput {
public:
    struct VoiceState {
        Voice id = kNoVoice;
        std::string clip;
        float volume = 1;
        bool loop = false;
        bool paused = false;
    };

    /// Room for the voices a game sounds at once, made with the output.
    SilentAudioOutput() { slots_.reserve(32); }

    Voice Play(const AudioClip& clip, float volume, bool loop) override;
    void Pause(Voice voice) override;
    void Resume(Voice voice) override;
    void Stop(Voice voice) override;
    bool IsPlaying(Voice voice) const override;
    bool IsPaused(Voice voice) const override;
    bool MixesToDevice() const override { return false; }

    /// The voices not stopped yet, oldest first.
    std::vector<VoiceState> Voices() const;

private:
    VoiceState* Find(Voice voice);
    const VoiceState* Find(Voice voice) const;
    // A slot whose id is kNoVoice is free.
    std::vector<VoiceState> slots_;
};

}  // namespace engine
