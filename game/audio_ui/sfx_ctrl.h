#pragma once
/// One live sound effect: plays its clip through an audio source added at
/// start, and removes its object after `totalTime` seconds of game-clock
/// time (twice the clip's length), so an effect alive when the clock stops
/// (a pop-up open) stays until the clock runs again; the clip itself plays
/// on regardless. Looping or paused effects do not age.

#include <memory>

#include "engine/audio.h"
#include "engine/audio_source.h"
#include "engine/object.h"

namespace pellix {

class sfxCtrl : public engine::Component {
public:
    /// None: the effect removes itself at start and plays nothing.
    std::shared_ptr<const engine::AudioClip> sfx;
    float volume = 1;
    bool loop = false;
    /// Seconds of game time the effect lives.
    float totalTime = 0;
    /// Seconds of game time lived.
    float curTime = 0;
    bool isPause = false;
    engine::AudioSource* AS = nullptr;

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    /// Plays again from a parked object: a fresh effect of `clip`.
    void Replay(std::shared_ptr<const engine::AudioClip> clip, float volume, bool loop);
    void PauseSfx();
    void ResumeSfx();
};

}  // namespace pellix
