#include "engine/ui/ui_scale.h"

#include <algorithm>

namespace engine::ui {

UiScale UiScale::For(int width, int height) {
    UiScale s;
    if (width <= 0 || height <= 0) return s;
    float sx = width / kRefWidth, sy = height / kRefHeight;
    s.scale = std::min(sx, sy);
    s.offsetX = (width - kRefWidth * s.scale) / 2;
    s.offsetY = (height - kRefHeight * s.scale) / 2;
    s.outputWidth = width;
    s.outputHeight = height;
    return s;
}

}  // namespace engine::ui
