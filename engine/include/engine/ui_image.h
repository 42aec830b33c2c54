#pragma once
/// A rounded image on the screen, placed on the 1080×1920 reference layout and
/// scaled to the output (the shorter scale wins, centred), with an optional
/// fill amount.

#include "engine/object.h"
#include "engine/renderer.h"

namespace engine {

/// Maps the 1080×1920 reference layout onto the output.
struct UiScale {
    static constexpr float kRefWidth = 1080, kRefHeight = 1920;
    float scale = 1, offsetX = 0, offsetY = 0;
    static UiScale For(int width, int height);
    Rect ToScreen(Rect ref) const {
        return {offsetX + ref.x * scale, offsetY + ref.y * scale, ref.w * scale, ref.h * scale};
    }
    Vec2 ToReference(Vec2 px) const { return {(px.x - offsetX) / scale, (px.y - offsetY) / scale}; }
};

class UiImage : public Component {
public:
    /// Reference-layout pixels, top-left origin.
    Rect rect{0, 0, 100, 100};
    Color color{1, 1, 1, 1};
    float radius = 0;
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1;
    int fillOrigin = 0;
    Color borderColor{0, 0, 0, 0};
    float borderWidth = 0;
    float shadow = 0;
    Color gradientBottom{0, 0, 0, 0};

    void RenderUi(Renderer& renderer) override;
};

}  // namespace engine
