#include "game/audio_ui/gbutton.h"

#include "engine/log.h"
#include "game/audio_ui/audio_system.h"
#include "game/audio_ui/vibrate_manager.h"

namespace pellix {

void GButton::Start() {
    if (!graphic && isShadowLike) {
        engine::Transform* parent = transform().parent();
        engine::Log::Error("GButton is shadow-like but has no graphic: " +
                           (parent ? parent->gameObject().name() : std::string("(no parent)")));
    }
    if (graphic) originPos = graphic->anchoredPosition;
    _button = gameObject().GetComponent<engine::ui::Button>();
}

void GButton::OnPointerDown(const engine::ui::PointerEventData&) {
    if (!Interactable()) return;
    // Without a graphic there is nothing to sink; the sound and the tap still come.
    if (isShadowLike && graphic) graphic->anchoredPosition = {originPos.x, originPos.y - yOffset};
    if (canPlaySoundActive) AudioSystem::playEffect("ButtonClick", 1);
    if (canVibrate) VibrateManager::instance()->Haptic(HapticTypes::LightImpact);
}

void GButton::OnPointerUp(const engine::ui::PointerEventData&) {
    // Deliberately not restored when the button stopped being usable while held.
    if (Interactable() && isShadowLike && graphic) graphic->anchoredPosition = originPos;
}

}  // namespace pellix
