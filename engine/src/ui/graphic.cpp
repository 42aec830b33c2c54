/*
 * Gives graphics their layout rectangle, their inherited tint and fade, and their length factor.
 */
#include "engine/ui/graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/rect_transform.h"
#include "engine/screen.h"
#include "engine/ui/ui_scale.h"

namespace engine::ui {

RectTransform* Graphic::rectTransform() const { return gameObject().GetComponent<RectTransform>(); }

Rect Graphic::ReferenceRect() const {
    if (RectTransform* rt = rectTransform()) return rt->ReferenceRect();
    return {0, 0, Screen::width(), Screen::height()};
}

Color Graphic::Tinted(Color c, const DrawContext& ctx) {
    return {c.r * ctx.tint.r, c.g * ctx.tint.g, c.b * ctx.tint.b, c.a * ctx.tint.a * ctx.alpha};
}

// The smaller axis decides: an object scale of (2, 0.5) with a screen scale of 3 gives 1.5. Taking
// absolute values keeps lengths positive on mirrored objects.
float Graphic::LengthScale(const UiScale& s) const {
    float k = 1;
    if (RectTransform* rt = rectTransform()) {
        Vec2 sc = rt->Resolve().scale;
        k = std::min(std::fabs(sc.x), std::fabs(sc.y));
    }
    return k * s.scale;
}

}  // namespace engine::ui
