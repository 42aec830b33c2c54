/*
 * Fills in a text draw request in output pixels and hands it to the renderer, leaving early when
 * nothing would show.
 */
#include "engine/ui/text.h"

#include "engine/ui/ui_scale.h"

namespace engine::ui {

void Text::Draw(Renderer& renderer, const DrawContext& ctx) const {
    if (text.empty()) return;
    const UiScale& s = *ctx.scale;
    float k = LengthScale(s);
    // Written as a negation so that a NaN scale is refused as well.
    if (!(k > 0.001f)) return;
    UiTextDraw d;
    d.rect = s.ToScreen(ReferenceRect());
    d.text = text;
    d.color = DrawColor(ctx);
    if (d.color.a <= 0.001f) return;
    d.fontPx = fontSize * k;
    d.tagScale = k;
    d.align = alignment;
    d.bold = bold;
    d.outlineColor = Tinted(outlineColor, ctx);
    d.outlinePx = outlineWidth * k;
    d.shadowColor = Tinted(shadowColor, ctx);
    d.shadowPx = shadowOffset * k;
    d.ambient = ambient;
    if (shrinkToFit && d.rect.w > 0) {
        Vec2 size = renderer.MeasureText(text, d.fontPx, bold, k);
        // Only width is fitted: text measuring 300 in a box of 200 gives a fit of 2/3, taking a 30
        // pixel font to 20.
        if (size.x > d.rect.w) {
            // Type, tags, outline and shadow shrink together so the text
            // keeps its look, only smaller.
            float fit = d.rect.w / size.x;
            d.fontPx *= fit;
            d.tagScale *= fit;
            d.outlinePx *= fit;
            d.shadowPx *= fit;
        }
    }
    renderer.DrawUiText(d);
}

}  // namespace engine::ui
