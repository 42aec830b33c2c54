/*
 * Holds the output size in pixels and the top and bottom insets in layout units, and derives all
 * other screen geometry from them on demand. Nothing derived is stored, so a resize or new inset
 * shows in the next query.
 */
#include "engine/screen.h"

#include <algorithm>

namespace engine {

namespace {
// Capping each inset at half the reference height keeps their sum within one reference height.
constexpr float kMaxInset = ui::UiScale::kRefHeight / 2;
int g_outputWidth = static_cast<int>(ui::UiScale::kRefWidth);
int g_outputHeight = static_cast<int>(ui::UiScale::kRefHeight);
float g_top = 0;
float g_bottom = 0;
}  // namespace

void Screen::SetOutputSize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    g_outputWidth = width;
    g_outputHeight = height;
}

int Screen::outputWidth() { return g_outputWidth; }
int Screen::outputHeight() { return g_outputHeight; }

ui::UiScale Screen::Mapping() { return ui::UiScale::For(g_outputWidth, g_outputHeight); }

float Screen::width() { return Mapping().layoutWidth; }
float Screen::height() { return Mapping().layoutHeight; }

Rect Screen::safeArea() { return {0, g_top, width(), height() - g_top - g_bottom}; }

void Screen::SetTopCutout(float layoutPx) { g_top = std::clamp(layoutPx, 0.0f, kMaxInset); }
float Screen::topCutout() { return g_top; }

void Screen::SetBottomInset(float layoutPx) { g_bottom = std::clamp(layoutPx, 0.0f, kMaxInset); }
float Screen::bottomInset() { return g_bottom; }

// Centres the reference frame in the safe area but keeps it on screen. With 100 units of extra
// height and no bottom inset, a top inset of 60 puts it at 60 + 40 / 2 = 80; an inset of 120 gives
// 110, clamped to 100.
Rect Screen::referenceFrame() {
    const float w = ui::UiScale::kRefWidth, h = ui::UiScale::kRefHeight;
    const float extra = height() - h;
    const float centredInSafeArea = g_top + (height() - g_top - g_bottom - h) / 2;
    return {(width() - w) / 2, std::clamp(centredInSafeArea, 0.0f, extra), w, h};
}

Camera Screen::Framed(Camera camera) {
    camera.frame = Mapping().ToScreen(referenceFrame());
    return camera;
}

void Screen::Reset() {
    g_outputWidth = static_cast<int>(ui::UiScale::kRefWidth);
    g_outputHeight = static_cast<int>(ui::UiScale::kRefHeight);
    g_top = 0;
    g_bottom = 0;
}

}  // namespace engine
