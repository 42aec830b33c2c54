/*
 * Loads and writes WAV files and sends playback through one replaceable output. Clips are decoded
 * whole into interleaved 16-bit samples when loaded. The silent output is the default and the
 * fallback: it makes no sound but tracks its voices, so play, pause and stop can be followed
 * without a device. `Install` is the single place where the output changes, and opening or closing
 * a device goes through it.
 */
#include "engine/audio.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "audio_sdl.h"
#include "engine/log.h"

namespace engine {

namespace {

// Atomic, so clips built on different threads still get different ids.
std::atomic<std::uint64_t> g_nextClipId{1};
AudioOutput::Voice g_nextVoice = 0;

// Built on first use, so it doesn't depend on the order in which globals are initialised. It is
// never left null, because `Install` puts a silent output in place of nothing.
std::unique_ptr<AudioOutput>& CurrentOutput() {
    static std::unique_ptr<AudioOutput> out = std::make_unique<SilentAudioOutput>();
    return out;
}

// "sfx/click.wav" gives "click" and "a.b.wav" gives "a.b"; a leading dot is not taken for an
// extension, so ".wav" stays whole.
std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = file.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

// Shifts rather than copying memory, so the file's byte order doesn't depend on the machine:
// 0x0102 in two bytes is written 02 01.
void PutLE(std::string& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

}  // namespace

// ---- Clips ---------------------------------------------------------------------

AudioClip::AudioClip(std::string name, std::vector<std::int16_t> samples, int frequency,
                     int channels)
    : Asset(std::move(name)),
      samples_(std::move(samples)),
      frequency_(frequency > 0 ? frequency : 44100),
      channels_(channels > 0 ? channels : 1),
      id_(g_nextClipId++) {}

// In seconds. Samples of all channels are counted together, so 88200 stereo samples at 44100 Hz
// are 44100 frames, or 1 s. The constructor's fallbacks keep both divisors above zero.
float AudioClip::length() const {
    return static_cast<float>(samples_.size() / static_cast<size_t>(channels_)) /
           static_cast<float>(frequency_);
}

// Only the sample format is converted; rate and channel count stay those of the file. SDL owns
// `buf`, so each exit after a successful load must free it.
std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<AudioClip> {
        if (error) *error = why;
        return nullptr;
    };
    SDL_AudioSpec format{};
    Uint8* buf = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV(path.c_str(), &format, &buf, &len))
        return fail(path + ": " + SDL_GetError());
    if (format.channels < 1 || format.channels > 2) {
        SDL_FreeWAV(buf);
        return fail(path + ": " + std::to_string(format.channels) + " channels (1 or 2 wanted)");
    }
    SDL_AudioCVT cvt;
    // Negative is an error, 0 means the data is already in the wanted format, and 1 means a
    // conversion has to run.
    int built = SDL_BuildAudioCVT(&cvt, format.format, format.channels, format.freq, AUDIO_S16SYS,
                                  format.channels, format.freq);
    if (built < 0) {
        SDL_FreeWAV(buf);
        return fail(path + ": " + SDL_GetError());
    }
    // SDL converts in place, so the buffer needs room for the largest intermediate size: 1000
    // bytes of 8-bit sound with a `len_mult` of 2 need 2000.
    std::vector<Uint8> bytes(static_cast<size_t>(len) * static_cast<size_t>(cvt.len_mult > 0 ? cvt.len_mult : 1));
    std::memcpy(bytes.data(), buf, len);
    SDL_FreeWAV(buf);
    cvt.buf = bytes.data();
    cvt.len = static_cast<int>(len);
    if (built == 1 && SDL_ConvertAudio(&cvt) != 0) return fail(path + ": " + SDL_GetError());
    // `len_cvt` is filled in by the conversion, so without one the loaded length counts.
    size_t outBytes = built == 1 ? static_cast<size_t>(cvt.len_cvt) : len;
    std::vector<std::int16_t> samples(outBytes / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return std::make_shared<AudioClip>(BaseName(path), std::move(samples), format.freq,
                                       format.channels);
}

bool WriteWav(const std::string& path, const std::vector<std::int16_t>& samples, int frequency,
              int channels, std::string* error) {
    std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string h = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: a 44-byte header less 8 is 36, plus the
    // data.
    PutLE(h, 36 + dataBytes, 4);
    h += "WAVEfmt ";
    PutLE(h, 16, 4);
    PutLE(h, 1, 2);  // PCM
    PutLE(h, static_cast<std::uint32_t>(channels), 2);
    PutLE(h, static_cast<std::uint32_t>(frequency), 4);
    // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
    PutLE(h, static_cast<std::uint32_t>(frequency * channels * 2), 4);
    PutLE(h, static_cast<std::uint32_t>(channels * 2), 2);
    PutLE(h, 16, 2);
    h += "data";
    PutLE(h, dataBytes, 4);
    for (std::int16_t s : samples) PutLE(h, static_cast<std::uint16_t>(s), 2);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        if (error) *error = path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(h.data(), 1, h.size(), f) == h.size();
    // `fclose` stands first so that it runs even after a short write; its result counts because
    // buffered data may only reach the disk there.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok && error) *error = path + ": write failed";
    return ok;
}

// ---- The silent output -----------------------------------------------------------

AudioOutput::Voice SilentAudioOutput::Play(const AudioClip& clip, float volume, bool loop) {
    const Voice id = Audio::NewVoiceId();
    // A stopped voice leaves its slot marked `kNoVoice`. Taking such a slot first keeps the list
    // no longer than the most voices held at once.
    VoiceState* slot = Find(kNoVoice);
    if (!slot) slot = &slots_.emplace_back();
    slot->id = id;
    slot->clip.assign(clip.name());  // into the slot's own room
    slot->volume = volume;
    slot->loop = loop;
    slot->paused = false;
    return id;
}

SilentAudioOutput::VoiceState* SilentAudioOutput::Find(Voice voice) {
    for (VoiceState& v : slots_)
        if (v.id == voice) return &v;
    return nullptr;
}

const SilentAudioOutput::VoiceState* SilentAudioOutput::Find(Voice voice) const {
    for (const VoiceState& v : slots_)
        if (v.id == voice) return &v;
    return nullptr;
}

void SilentAudioOutput::Pause(Voice voice) {
    // Without this check the search would match a free slot, since those carry `kNoVoice` as their
    // id.
    if (voice == kNoVoice) return;
    if (VoiceState* v = Find(voice)) v->paused = true;
}

void SilentAudioOutput::Resume(Voice voice) {
    if (voice == kNoVoice) return;
    if (VoiceState* v = Find(voice)) v->paused = false;
}

void SilentAudioOutput::Stop(Voice voice) {
    if (voice == kNoVoice) return;
    // Only the id is cleared; the rest of the slot stays until the next `Play` overwrites it.
    if (VoiceState* v = Find(voice)) v->id = kNoVoice;
}

bool SilentAudioOutput::IsPlaying(Voice voice) const {
    const VoiceState* v = voice == kNoVoice ? nullptr : Find(voice);
    return v && !v->paused;
}

bool SilentAudioOutput::IsPaused(Voice voice) const {
    const VoiceState* v = voice == kNoVoice ? nullptr : Find(voice);
    return v && v->paused;
}

// Returns copies of the voices in use, oldest first.
std::vector<SilentAudioOutput::VoiceState> SilentAudioOutput::Voices() const {
    std::vector<VoiceState> out;
    for (const VoiceState& v : slots_)
        if (v.id != kNoVoice) out.push_back(v);
    // Slots are reused out of order; ids grow with every play.
    std::sort(out.begin(), out.end(), [](const VoiceState& a, const VoiceState& b) { return a.id < b.id; });
    return out;
}

// ---- The facade ------------------------------------------------------------------

AudioOutput& Audio::Output() { return *CurrentOutput(); }

// The counter isn't reset when the output changes, so an id kept from an earlier output doesn't
// come to name a new voice.
AudioOutput::Voice Audio::NewVoiceId() { return g_nextVoice++; }

void Audio::Install(std::unique_ptr<AudioOutput> output) {
    // The old output (an SDL device among them) closes as it goes.
    CurrentOutput() = output ? std::move(output) : std::make_unique<SilentAudioOutput>();
}

// The old output is gone before the new one is tried, so after a failure the silent output is in
// place.
bool Audio::OpenDevice(const DeviceSettings& settings, std::string* error) {
    Close();  // the mixer opens one device at a time
    std::unique_ptr<AudioOutput> device = SdlMixerOutput::Open(settings, error);
    if (!device) return false;
    Install(std::move(device));
    return true;
}

void Audio::Close() { Install(nullptr); }

// Empty for any output that is not the SDL mixer, the silent one included.
std::string Audio::DriverName() {
    auto* device = dynamic_cast<SdlMixerOutput*>(CurrentOutput().get());
    return device ? device->driver() : std::string();
}

}  // namespace engine
