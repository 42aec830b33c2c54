#include "audio_sdl.h"

#include <SDL.h>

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

    std::unique_ptr<SdlMixerOutput> out(new SdlMixerOutput());
    SDL_AudioSpec want{};
    want.freq = settings.frequency;
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(std::clamp(settings.channels, 1, 8));
    want.samples = static_cast<Uint16>(std::clamp(settings.bufferFrames, 64, 8192));
    want.callback = &SdlMixerOutput::Fill;
    want.userdata = out.get();
    // No changes allowed: SDL converts to whatever the hardware takes, so the
    // bus always mixes in the format asked for.
    SDL_AudioSpec have{};
    out->frequency_ = want.freq;
    out->channels_ = want.channels;
    out->bus_ = std::make_unique<MixBus>(out->frequency_, out->channels_);
    out->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (out->device_ == 0) {
        std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail("no sound device: " + why);
    }
    const char* current = SDL_GetCurrentAudioDriver();
    out->driver_ = current ? current : driver;
    SDL_PauseAudioDevice(out->device_, 0);
    return out;
}

SdlMixerOutput::~SdlMixerOutput() {
    // Closing waits for SDL's thread, so the bus is not in use after it.
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SDLCALL SdlMixerOutput::Fill(void* self, Uint8* stream, int len) {
    auto* out = static_cast<SdlMixerOutput*>(self);
    const int frames = len / (2 * out->channels_);
    std::lock_guard<std::mutex> lock(out->mutex_);
    out->bus_->Render(reinterpret_cast<std::int16_t*>(stream), frames);
}

std::shared_ptr<const std::vector<std::int16_t>> SdlMixerOutput::Converted(const AudioClip& clip) {
    if (auto it = converted_.find(clip.id()); it != converted_.end()) return it->second;
    SDL_AudioCVT cvt;
    int built = SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip.channels()),
                                  clip.frequency(), AUDIO_S16SYS, static_cast<Uint8>(channels_),
                                  frequency_);
    if (built < 0) {
        Log::Warning("Cannot convert the sound " + clip.name() + ": " + SDL_GetError());
        return nullptr;
    }
    const size_t len = clip.samples().size() * 2;
    std::vector<Uint8> bytes(len * static_cast<size_t>(std::max(1, cvt.len_mult)));
    std::memcpy(bytes.data(), clip.samples().data(), len);
    size_t outLen = len;
    if (built == 1) {
        cvt.buf = bytes.data();
        cvt.len = static_cast<int>(len);
        if (SDL_ConvertAudio(&cvt) != 0) {
            Log::Warning("Cannot convert the sound " + clip.name() + ": " + SDL_GetError());
            return nullptr;
        }
        outLen = static_cast<size_t>(cvt.len_cvt);
    }
    // Whole frames only, so that a loop starts again on the first channel.
    const size_t frameBytes = 2 * static_cast<size_t>(channels_);
    auto pcm = std::make_shared<std::vector<std::int16_t>>((outLen / frameBytes) * frameBytes / 2);
    std::memcpy(pcm->data(), bytes.data(), pcm->size() * 2);
    converted_[clip.id()] = pcm;
    return pcm;
}

AudioOutput::Voice SdlMixerOutput::Play(const AudioClip& clip, float volume, bool loop) {
    auto pcm = Converted(clip);
    if (!pcm) return kNoVoice;
    Voice v = Audio::NewVoiceId();
    std::lock_guard<std::mutex> lock(mutex_);
    return bus_->Play(v, std::move(pcm), volume, loop) ? v : kNoVoice;
}

void SdlMixerOutput::Pause(Voice voice) {
    std::lock_guard<std::mutex> lock(mutex_);
    bus_->Pause(voice);
}

void SdlMixerOutput::Resume(Voice voice) {
    std::lock_guard<std::mutex> lock(mutex_);
    bus_->Resume(voice);
}

void SdlMixerOutput::Stop(Voice voice) {
    std::lock_guard<std::mutex> lock(mutex_);
    bus_->Stop(voice);
}

bool SdlMixerOutput::IsPlaying(Voice voice) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return bus_->Has(voice) && !bus_->IsPaused(voice);
}

bool SdlMixerOutput::IsPaused(Voice voice) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return bus_->IsPaused(voice);
}

}  // namespace engine
