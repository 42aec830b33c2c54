/*
 * Fits interface images laid out at a reference size onto the real screen, using one uniform scale
 * and centring offsets, then hands the scaled rectangle, radius, border and shadow to the
 * renderer.
 */
#include "engine/ui_image.h"

#include <algorithm>

namespace engine {

UiScale UiScale::For(int width, int height) {
    UiScale s;
    float sx = width / kRefWidth, sy = height / kRefHeight;
    // The smaller ratio keeps the whole layout visible: 1.5 and 1.2 give 1.2.
    s.scale = std::min(sx, sy);
    s.offsetX = (width - kRefWidth * s.scale) / 2;
    s.offsetY = (height - kRefHeight * s.scale) / 2;
    return s;
}

void UiImage::RenderUi(Renderer& renderer) {
    UiScale s = UiScale::For(renderer.Width(), renderer.Height());
    UiRectDraw d;
    d.rect = s.ToScreen(rect);
    d.color = color;
    d.radius = radius * s.scale;
    d.fill = fillMethod;
    d.fillAmount = fillAmount;
    d.fillOrigin = fillOrigin;
    d.borderColor = borderColor;
    d.borderWidth = borderWidth * s.scale;
    d.shadow = shadow * s.scale;
    d.gradientBottom = gradientBottom;
    renderer.DrawUiRect(d);
}

}  // namespace engine
