#pragma once
/// A tap sound and a light haptic for any pressable element: "put" and the
/// light-impact pattern on pointer down, through the object's event trigger
/// (added when there is none). It does not ask whether the element can be
/// used: a disabled button with it still answers the finger.

#include "engine/object.h"

namespace pellix {

class ButtonTapSound : public engine::Component {
public:
    bool playSoundByDefault = true;
    bool vibrateByDefault = true;

    void Awake() override;
    void OnPointerDown();
};

}  // namespace pellix
