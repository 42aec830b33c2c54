#include "engine/screen.h"

#include <algorithm>

#include "engine/ui/ui_scale.h"

namespace engine {

namespace {
float g_top = 0;
}

float Screen::width() { return ui::UiScale::kRefWidth; }
float Screen::height() { return ui::UiScale::kRefHeight; }

Rect Screen::safeArea() { return {0, g_top, width(), height() - g_top}; }

void Screen::SetTopCutout(float referencePx) {
    g_top = std::clamp(referencePx, 0.0f, height() / 2);
}

float Screen::topCutout() { return g_top; }

}  // namespace engine
