#include "engine/ui/ui_scale.h"

#include <algorithm>

namespace engine::ui {

UiScale UiScale::For(int width, int height) {
    UiScale s;
    if (width <= 0 || height <= 0) return s;
    float sx = width / kRefWidth, sy = height / kRefHeight;
    s.scale = std::min(sx, sy);
    // Rounding must not leave the reference a hair short on its fitted side.
    s.layoutWidth = std::max(kRefWidth, width / s.scale);
    s.layoutHeight = std::max(kRefHeight, height / s.scale);
    s.outputWidth = width;
    s.outputHeight = height;
    return s;
}

}  // namespace engine::ui
