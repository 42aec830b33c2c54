/*
 * Zeroes the shadow image's spread on press and puts back the remembered spread on release, both
 * only while the button is interactable.
 */
#include "game/audio_ui/gbutton_real_shadow_helper.h"

namespace pellix {

void GButtonRealShadowHelper::Start() {
    _button = gameObject().GetComponent<engine::ui::Button>();
    // Read before a press can zero it, or release would restore 0.
    if (shadow) spread_ = shadow->shadow;
}

void GButtonRealShadowHelper::SetShadow(bool on) {
    if (shadow) shadow->shadow = on ? spread_ : 0;
}

void GButtonRealShadowHelper::OnPointerDown(const engine::ui::PointerEventData&) {
    if (_button && _button->IsInteractable()) SetShadow(false);
}

void GButtonRealShadowHelper::OnPointerUp(const engine::ui::PointerEventData&) {
    if (_button && _button->IsInteractable()) SetShadow(true);
}

}  // namespace pellix
