#pragma once
/// How the 1080×1920 reference layout of the user interface maps onto the
/// output: uniformly scaled so that it fits (the shorter scale wins) and
/// centred, the way a phone layout letterboxes on another aspect ratio.

#include "engine/math.h"

namespace engine::ui {

struct UiScale {
    static constexpr float kRefWidth = 1080, kRefHeight = 1920;
    /// Output pixels per reference pixel.
    float scale = 1;
    /// Output pixels from the output's top-left corner to the layout's.
    float offsetX = 0, offsetY = 0;
    /// The output it maps onto, pixels.
    int outputWidth = static_cast<int>(kRefWidth), outputHeight = static_cast<int>(kRefHeight);

    /// The mapping for an output of width × height pixels; 1:1 for a bad size.
    static UiScale For(int width, int height);
    /// Reference rectangle (top-left origin, y down) to output pixels.
    Rect ToScreen(Rect ref) const {
        return {offsetX + ref.x * scale, offsetY + ref.y * scale, ref.w * scale, ref.h * scale};
    }
    /// Output pixels to reference pixels (top-left origin, y down).
    Vec2 ToReference(Vec2 px) const { return {(px.x - offsetX) / scale, (px.y - offsetY) / scale}; }
    /// Reference pixels (top-left origin, y down) to output pixels.
    Vec2 ToScreen(Vec2 ref) const { return {offsetX + ref.x * scale, offsetY + ref.y * scale}; }
};

}  // namespace engine::ui
