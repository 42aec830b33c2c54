#pragma once
/// A rounded rectangle graphic (a circle when the radius reaches half the
/// shorter side), with optional gradient, border, soft shadow and partial fill.

#include "engine/renderer.h"
#include "engine/ui/graphic.h"

namespace engine::ui {

class Image : public Graphic {
public:
    /// Corner radius, reference px.
    float radius = 0;
    FillMethod fillMethod = FillMethod::None;
    /// 0..1, the share drawn with a fill method (see `UiRectDraw`).
    float fillAmount = 1;
    /// A radial fill's wedge turns with the object's rotation about Z (the
    /// rectangle itself is drawn upright), so a pie slice can spin.
    int fillOrigin = 0;
    Color borderColor{0, 0, 0, 0};
    /// Reference px, drawn inside the rectangle.
    float borderWidth = 0;
    /// Soft drop shadow spread, reference px; 0: none.
    float shadow = 0;
    /// Colour at the bottom edge, blending from `color` at the top; alpha 0:
    /// no gradient. Its alpha is relative to `color`'s (1: the same), so a
    /// fade of `color` fades the whole image.
    Color gradientBottom{0, 0, 0, 0};

    void Draw(Renderer& renderer, const DrawContext& ctx) const override;
};

}  // namespace engine::ui
