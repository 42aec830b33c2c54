#include "game/audio_ui/sfx_ctrl.h"

#include <algorithm>

#include "engine/time.h"
#include "game/audio_ui/audio_system.h"

namespace pellix {

void sfxCtrl::Start() {
    if (!sfx) {
        gameObject().world().Destroy(&gameObject());
        return;
    }
    AS = gameObject().AddComponent<engine::AudioSource>();
    AS->clip = sfx;
    // Twice the clip, not the clip: the tail of a sound is never cut.
    totalTime = sfx->length() * 2;
    AS->volume = volume;
    AS->loop = loop;
    AS->Play();
    if (isPause) AS->Pause();  // paused before its first frame
}

void sfxCtrl::Update() {
    if (isPause || loop) return;
    curTime += engine::Time::deltaTime();
    if (totalTime <= curTime) {
        if (AS) AS->Stop();
        AudioSystem::Park(&gameObject());
    }
}

void sfxCtrl::Replay(std::shared_ptr<const engine::AudioClip> clip, float volume_, bool loop_) {
    sfx = std::move(clip);
    volume = volume_;
    loop = loop_;
    curTime = 0;
    isPause = false;
    if (!AS) return;  // parked before its Start: Start plays it
    if (!sfx) {
        gameObject().world().Destroy(&gameObject());
        return;
    }
    AS->clip = sfx;
    totalTime = sfx->length() * 2;
    AS->volume = volume;
    AS->loop = loop;
    AS->Play();
}

void sfxCtrl::OnDestroy() {
    // However the object goes (a caller, the scene closing), neither the live
    // list nor the parked one may keep it.
    AudioSystem::RemoveEffect(&gameObject());
    auto& idle = AudioSystem::instance.idle;
    idle.erase(std::remove(idle.begin(), idle.end(), &gameObject()), idle.end());
}

void sfxCtrl::PauseSfx() {
    if (isPause) return;
    if (AS) AS->Pause();
    isPause = true;
}

void sfxCtrl::ResumeSfx() {
    if (!isPause) return;
    if (AS) AS->UnPause();
    isPause = false;
}

}  // namespace pellix
