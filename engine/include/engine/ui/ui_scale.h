#pragma once
/// How the user interface's layout maps onto the output. The layout is
/// designed on a 1080×1920 reference; on an output of another shape it is
/// uniformly scaled so that the reference fits (the shorter scale wins) and
/// extended along the other side, so that it covers the whole output: a
/// taller phone gets a taller layout, a wider window a wider one. Anchors to
/// the layout's edges then sit at the output's edges, and a stretched element
/// (a dimming backdrop, a full-screen advert) covers all of it.

#include "engine/math.h"

namespace engine::ui {

struct UiScale {
    static constexpr float kRefWidth = 1080, kRefHeight = 1920;
    /// Output pixels per layout pixel.
    float scale = 1;
    /// The layout's size, layout pixels: at least the reference's on both sides.
    float layoutWidth = kRefWidth, layoutHeight = kRefHeight;
    /// The output it maps onto, pixels.
    int outputWidth = static_cast<int>(kRefWidth), outputHeight = static_cast<int>(kRefHeight);

    /// The mapping for an output of width × height pixels; 1:1 onto 1080×1920
    /// for a bad size.
    static UiScale For(int width, int height);
    /// Layout rectangle (top-left origin, y down) to output pixels.
    Rect ToScreen(Rect ref) const { return {ref.x * scale, ref.y * scale, ref.w * scale, ref.h * scale}; }
    /// Output pixels to layout pixels (top-left origin, y down).
    Vec2 ToReference(Vec2 px) const { return {px.x / scale, px.y / scale}; }
    /// Layout pixels (top-left origin, y down) to output pixels.
    Vec2 ToScreen(Vec2 ref) const { return {ref.x * scale, ref.y * scale}; }
};

}  // namespace engine::ui
