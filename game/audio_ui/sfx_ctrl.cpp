#include "game/audio_ui/sfx_ctrl.h"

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
        AudioSystem::RemoveEffect(&gameObject());
        gameObject().world().Destroy(&gameObject());
    }
}

void sfxCtrl::OnDestroy() {
    // However the object goes (its own end, a caller, the scene closing), the
    // live list must not keep it.
    AudioSystem::RemoveEffect(&gameObject());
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
