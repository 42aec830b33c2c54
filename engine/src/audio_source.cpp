/*
 * Plays one clip through the shared output under a single remembered voice: starting again first
 * stops the earlier voice, even when no clip is set, so old sounds never pile up.
 */
#include "engine/audio_source.h"

namespace engine {

void AudioSource::Play() {
    Stop();
    if (!clip) return;
    voice_ = Audio::Output().Play(*clip, volume, loop);
}

void AudioSource::Pause() { Audio::Output().Pause(voice_); }

void AudioSource::UnPause() { Audio::Output().Resume(voice_); }

void AudioSource::Stop() {
    if (voice_ == AudioOutput::kNoVoice) return;
    Audio::Output().Stop(voice_);
    voice_ = AudioOutput::kNoVoice;
}

bool AudioSource::isPlaying() const { return Audio::Output().IsPlaying(voice_); }

bool AudioSource::isPaused() const { return Audio::Output().IsPaused(voice_); }

}  // namespace engine
