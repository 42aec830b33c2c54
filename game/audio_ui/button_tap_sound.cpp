/*
 * Chains a tap sound and a haptic onto whatever pointer-down handler the object's event trigger
 * already holds.
 */
#include "game/audio_ui/button_tap_sound.h"

#include "engine/ui/pointer_handler.h"
#include "game/audio_ui/audio_system.h"
#include "game/audio_ui/vibrate_manager.h"
#include "game/persistence/game_data.h"

namespace pellix {

void ButtonTapSound::Awake() {
    auto* trigger = gameObject().GetComponent<engine::ui::EventTrigger>();
    if (!trigger) trigger = gameObject().AddComponent<engine::ui::EventTrigger>();
    // Appended after whatever the trigger already does on pointer down.
    auto before = trigger->onPointerDown;
    // The earlier handler is captured by value, because this assignment overwrites the slot it
    // came from.
    trigger->onPointerDown = [this, before](const engine::ui::PointerEventData& e) {
        if (before) before(e);
        OnPointerDown();
    };
}

void ButtonTapSound::OnPointerDown() {
    if (playSoundByDefault) AudioSystem::playEffect("put", 1);
    // PlayPattern ignores the vibration switch, so it is tested here.
    if (GameData::GetIsVibrate() && vibrateByDefault)
        VibrateManager::PlayPattern(HapticTypes::LightImpact);
}

}  // namespace pellix
