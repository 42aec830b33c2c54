#pragma once
/// The feel of a button, on the same object as its `engine::ui::Button`: on
/// pointer down (before the click, which comes on release) the graphic sinks
/// by `yOffset`, "ButtonClick" plays and a light haptic plays; on release the
/// graphic comes back. A button that cannot be used does none of it.

#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/button.h"
#include "engine/ui/pointer_handler.h"
#include "engine/ui/rect_transform.h"

namespace pellix {

class GButton : public engine::Component, public engine::ui::PointerHandler {
public:
    /// The part of the button that moves when pressed.
    engine::ui::RectTransform* graphic = nullptr;
    bool canVibrate = true;
    bool canPlaySoundActive = true;
    /// Move `graphic` down while pressed.
    bool isShadowLike = false;
    /// Reference px `graphic` moves down.
    float yOffset = 22;

    engine::ui::Button* _button = nullptr;
    /// `graphic`'s resting anchored position, taken at start.
    engine::Vec2 originPos{0, 0};

    void Start() override;
    void OnPointerDown(const engine::ui::PointerEventData& e) override;
    void OnPointerUp(const engine::ui::PointerEventData& e) override;

private:
    bool Interactable() const { return _button && _button->IsInteractable(); }
};

}  // namespace pellix
