#pragma once
/// An on/off switch bound to one stored setting (sound, vibration): a pill
/// whose knob sits right and lit when on, left and grey when off. It reads and
/// writes the setting through two callables, so the audio and haptics side can
/// own the setting; it shows the stored state every time it is enabled.

#include <functional>

#include "engine/object.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace pellix {

class SwitchToggle : public engine::Component {
public:
    std::function<bool()> read;
    std::function<void(bool)> write;

    engine::ui::Image* track = nullptr;
    engine::ui::RectTransform* knob = nullptr;
    engine::ui::Text* label = nullptr;
    engine::Color onColor = engine::Color::Hex(0x4cd964);
    engine::Color offColor = engine::Color::Hex(0xb8bfd6);
    /// Knob x (reference px from the track's centre) in the on and off states.
    float knobOnX = 40, knobOffX = -40;

    /// Shows `isOn`.
    void UpdateStatus(bool isOn);
    /// Shows the stored state.
    void UpdateStatus();
    /// Flips the stored state and shows it.
    void OnClicked();
    bool IsOn() const { return read ? read() : false; }

    void OnEnable() override { UpdateStatus(); }
};

}  // namespace pellix
