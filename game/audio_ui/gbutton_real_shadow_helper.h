#pragma once
/// Hides a button's drop shadow while the finger holds it, as if the button
/// were pressed flat against the screen.

#include "engine/object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_handler.h"

namespace pellix {

class GButtonRealShadowHelper : public engine::Component, public engine::ui::PointerHandler {
public:
    /// The image whose soft drop shadow is the button's shadow.
    engine::ui::Image* shadow = nullptr;
    engine::ui::Button* _button = nullptr;

    void Start() override;
    void OnPointerDown(const engine::ui::PointerEventData& e) override;
    void OnPointerUp(const engine::ui::PointerEventData& e) override;
    /// The shadow is drawn.
    bool ShadowOn() const { return shadow && shadow->shadow > 0; }

private:
    void SetShadow(bool on);
    /// The spread the shadow is drawn with when on, reference px.
    float spread_ = 0;
};

}  // namespace pellix
