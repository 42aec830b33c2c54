#pragma once
/// A component that plays one clip through the current `AudioOutput`. The
/// sound stops when the source is stopped or its object is destroyed; a clip
/// that is not looped plays to its end on its own, whatever the game clock
/// does.

#include <memory>

#include "engine/audio.h"
#include "engine/object.h"

namespace engine {

class AudioSource : public Component {
public:
    std::shared_ptr<const AudioClip> clip;
    /// 0..1, taken when `Play` starts the clip.
    float volume = 1;
    bool loop = false;

    /// Starts the clip from its beginning (stopping what this source played).
    void Play();
    void Pause();
    void UnPause();
    void Stop();
    bool isPlaying() const;
    bool isPaused() const;
    /// The output's voice of the last `Play`; kNoVoice before it.
    AudioOutput::Voice voice() const { return voice_; }

    void OnDestroy() override { Stop(); }

private:
    AudioOutput::Voice voice_ = AudioOutput::kNoVoice;
};

}  // namespace engine
