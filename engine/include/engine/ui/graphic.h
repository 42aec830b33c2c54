#pragma once
/// Something a canvas draws: the base of images and texts. A graphic draws
/// itself into its object's `RectTransform` (a full-layout rectangle when the
/// object has none) and, when `raycastTarget` is on, catches the pointer there.

#include "engine/math.h"
#include "engine/object.h"

namespace engine {
class Renderer;
}

namespace engine::ui {

struct UiScale;
class RectTransform;

/// What the canvas walk hands to each graphic it draws.
struct DrawContext {
    const UiScale* scale = nullptr;
    /// Product of the enclosing canvas groups' alphas.
    float alpha = 1;
    /// Product of the enclosing buttons' state tints.
    Color tint{1, 1, 1, 1};
};

class Graphic : public Component {
public:
    /// Straight RGBA.
    Color color{1, 1, 1, 1};
    /// Caught by the pointer (when its canvas, groups and object allow).
    bool raycastTarget = true;
    /// Decoration that may show its changes at a low rate while nothing else
    /// on screen changes (a twinkling star): see UiRectDraw::ambient.
    bool ambient = false;

    RectTransform* rectTransform() const;
    /// The drawn rectangle in reference px (top-left origin, y down).
    Rect ReferenceRect() const;
    /// The colour as drawn: `color` times the context's tint and alpha.
    Color DrawColor(const DrawContext& ctx) const { return Tinted(color, ctx); }
    /// Any colour times the context's tint and alpha.
    static Color Tinted(Color c, const DrawContext& ctx);
    /// Output px per reference px for lengths that do not stretch with the
    /// rectangle (radii, borders, type): the smaller of the element's scales.
    float LengthScale(const UiScale& s) const;

    virtual void Draw(Renderer& renderer, const DrawContext& ctx) const = 0;
};

}  // namespace engine::ui
