#include "engine/ui/image.h"

#include "engine/ui/ui_scale.h"

namespace engine::ui {

void Image::Draw(Renderer& renderer, const DrawContext& ctx) const {
    const UiScale& s = *ctx.scale;
    UiRectDraw d;
    d.rect = s.ToScreen(ReferenceRect());
    if (!(d.rect.w > 0.01f && d.rect.h > 0.01f)) return;
    float k = LengthScale(s);
    d.color = DrawColor(ctx);
    d.radius = radius * k;
    d.fill = fillMethod;
    d.fillAmount = fillAmount;
    d.fillOrigin = fillOrigin;
    // Z turns counter-clockwise on screen; the wedge's angles run clockwise.
    if (fillMethod == FillMethod::Radial360) d.fillTurn = -transform().eulerAngles().z;
    d.borderColor = Tinted(borderColor, ctx);
    d.borderWidth = borderWidth * k;
    d.shadow = shadow * k;
    d.ambient = ambient;
    if (gradientBottom.a > 0) {
        // Relative to the top's alpha, so fading the image fades all of it.
        d.gradientBottom = Tinted(gradientBottom, ctx);
        d.gradientBottom.a = d.color.a * gradientBottom.a;
    }
    if (d.color.a <= 0.001f && d.borderColor.a <= 0.001f) return;
    renderer.DrawUiRect(d);
}

}  // namespace engine::ui
