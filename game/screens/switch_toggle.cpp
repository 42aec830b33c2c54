/*
 * Draws the whole switch from one boolean, taken from `read` when refreshed or, after a click,
 * from the value just passed to `write`.
 */
#include "game/screens/switch_toggle.h"

namespace pellix {

void SwitchToggle::UpdateStatus(bool isOn) {
    if (track) {
        track->color = isOn ? onColor : offColor;
        track->gradientBottom = (isOn ? onColor : offColor);
        // Darkens the lower end of the gradient to 85 percent, so 0.8 becomes 0.68; alpha is left
        // as it is.
        track->gradientBottom.r *= 0.85f;
        track->gradientBottom.g *= 0.85f;
        track->gradientBottom.b *= 0.85f;
    }
    if (knob) knob->anchoredPosition.x = isOn ? knobOnX : knobOffX;
    if (label) label->text = isOn ? "ON" : "OFF";
}

void SwitchToggle::UpdateStatus() { UpdateStatus(IsOn()); }

void SwitchToggle::OnClicked() {
    bool next = !IsOn();
    if (write) write(next);
    UpdateStatus(next);
}

}  // namespace pellix
