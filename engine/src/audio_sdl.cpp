#include "audio_sdl.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/log.h"

namespace engine {

namespace {

// ALSA's library writes every failed probe to stderr itself ("cannot find card
// '0'", eight lines on a machine without a sound card), under our own one-line
// message. Its messages go through a handler that can be replaced; SDL loads
// the library by name at run time, so it is looked up the same way, and where
// it is missing there is nothing to quiet.
extern "C" void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsaMessages() {
    static bool done = false;
    if (done) return;
    done = true;
    void* alsa = SDL_LoadObject("libasound.so.2");
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(SDL_LoadFunction(alsa, "snd_lib_error_set_handler")))
        set(&QuietAlsa);
    // Left loaded: the handler must outlive every later use of the library.
}

constexpr int kFirstChannels = 32;
// Past this many sounds at once, a new one is dropped rather than grown for.
constexpr int kMaxChannels = 256;
}  // namespace

std::unique_ptr<SdlMixerOutput> SdlMixerOutput::Open(const Audio::DeviceSettings& settings,
                                                     std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<SdlMixerOutput> {
        if (error) *error = why;
        return nullptr;
    };
    std::string driver = settings.driver;
    if (driver.empty() && !settings.outputFile.empty()) driver = "disk";
    if (!settings.outputFile.empty()) {
        if (driver != "disk") return fail("an output file needs the disk driver, not '" + driver + "'");
        SDL_setenv("SDL_DISKAUDIOFILE", settings.outputFile.c_str(), 1);
    }
    if (!driver.empty()) SDL_SetHint(SDL_HINT_AUDIODRIVER, driver.c_str());
    QuietAlsaMessages();
    int initialised = SDL_InitSubSystem(SDL_INIT_AUDIO);
    if (!driver.empty()) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (initialised != 0) return fail(std::string("no sound device: ") + SDL_GetError());
    if (Mix_OpenAudioDevice(settings.frequency, AUDIO_S16SYS, settings.channels,
                            settings.bufferFrames, nullptr, 0) != 0) {
        std::string why = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail("no sound device: " + why);
    }
    std::unique_ptr<SdlMixerOutput> out(new SdlMixerOutput());
    const char* current = SDL_GetCurrentAudioDriver();
    out->driver_ = current ? current : driver;
    Mix_QuerySpec(&out->frequency_, &out->format_, &out->channels_);
    out->owner_.assign(static_cast<size_t>(Mix_AllocateChannels(kFirstChannels)), kNoVoice);
    return out;
}

SdlMixerOutput::~SdlMixerOutput() {
    Mix_HaltChannel(-1);
    for (auto& [id, c] : chunks_) Mix_FreeChunk(c->chunk);
    chunks_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlMixerOutput::ChunkFor(const AudioClip& clip) {
    if (auto it = chunks_.find(clip.id()); it != chunks_.end()) return it->second->chunk;
    SDL_AudioCVT cvt;
    int built = SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip.channels()),
                                  clip.frequency(), format_, static_cast<Uint8>(channels_),
                                  frequency_);
    if (built < 0) {
        Log::Warning("Cannot convert the sound " + clip.name() + ": " + SDL_GetError());
        return nullptr;
    }
    auto c = std::make_unique<Converted>();
    size_t len = clip.samples().size() * 2;
    c->bytes.resize(len * static_cast<size_t>(std::max(1, cvt.len_mult)));
    std::memcpy(c->bytes.data(), clip.samples().data(), len);
    size_t outLen = len;
    if (built == 1) {
        cvt.buf = c->bytes.data();
        cvt.len = static_cast<int>(len);
        if (SDL_ConvertAudio(&cvt) != 0) {
            Log::Warning("Cannot convert the sound " + clip.name() + ": " + SDL_GetError());
            return nullptr;
        }
        outLen = static_cast<size_t>(cvt.len_cvt);
    }
    c->chunk = Mix_QuickLoad_RAW(c->bytes.data(), static_cast<Uint32>(outLen));
    if (!c->chunk) {
        Log::Warning("Cannot load the sound " + clip.name() + ": " + Mix_GetError());
        return nullptr;
    }
    Mix_Chunk* chunk = c->chunk;
    chunks_[clip.id()] = std::move(c);
    return chunk;
}

int SdlMixerOutput::FreeChannel() {
    for (size_t ch = 0; ch < owner_.size(); ++ch)
        if (!Mix_Playing(static_cast<int>(ch))) return static_cast<int>(ch);
    int have = static_cast<int>(owner_.size());
    if (have >= kMaxChannels) return -1;
    int now = Mix_AllocateChannels(std::min(kMaxChannels, have * 2));
    owner_.resize(static_cast<size_t>(now), kNoVoice);
    return now > have ? have : -1;
}

AudioOutput::Voice SdlMixerOutput::Play(const AudioClip& clip, float volume, bool loop) {
    Mix_Chunk* chunk = ChunkFor(clip);
    if (!chunk) return kNoVoice;
    int ch = FreeChannel();
    if (ch < 0) return kNoVoice;
    Mix_Volume(ch, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) < 0) {
        Log::Warning("Cannot play the sound " + clip.name() + ": " + Mix_GetError());
        return kNoVoice;
    }
    Voice v = Audio::NewVoiceId();
    owner_[static_cast<size_t>(ch)] = v;
    return v;
}

int SdlMixerOutput::ChannelOf(Voice voice) const {
    if (voice == kNoVoice) return -1;
    for (size_t ch = 0; ch < owner_.size(); ++ch)
        if (owner_[ch] == voice) return Mix_Playing(static_cast<int>(ch)) ? static_cast<int>(ch) : -1;
    return -1;
}

void SdlMixerOutput::Pause(Voice voice) {
    if (int ch = ChannelOf(voice); ch >= 0) Mix_Pause(ch);
}

void SdlMixerOutput::Resume(Voice voice) {
    if (int ch = ChannelOf(voice); ch >= 0) Mix_Resume(ch);
}

void SdlMixerOutput::Stop(Voice voice) {
    if (int ch = ChannelOf(voice); ch >= 0) {
        Mix_HaltChannel(ch);
        owner_[static_cast<size_t>(ch)] = kNoVoice;
    }
}

bool SdlMixerOutput::IsPlaying(Voice voice) const {
    int ch = ChannelOf(voice);
    return ch >= 0 && !Mix_Paused(ch);
}

bool SdlMixerOutput::IsPaused(Voice voice) const {
    int ch = ChannelOf(voice);
    return ch >= 0 && Mix_Paused(ch);
}

}  // namespace engine
