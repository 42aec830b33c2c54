#pragma once
/// A line (or lines, split at "\n") of text centred vertically in its
/// rectangle and aligned across it. The text may carry size tags
/// <size=N>...</size>, N in reference px. Texts do not catch the pointer
/// unless asked to.

#include <string>

#include "engine/renderer.h"
#include "engine/ui/graphic.h"

namespace engine::ui {

class Text : public Graphic {
public:
    Text() { raycastTarget = false; }

    std::string text;
    /// Reference px.
    float fontSize = 48;
    TextAlign alignment = TextAlign::Center;
    bool bold = true;
    Color outlineColor{0, 0, 0, 0};
    /// Reference px; 0: none.
    float outlineWidth = 0;
    Color shadowColor{0, 0, 0, 0};
    /// Reference px the shadow drops; 0: none.
    float shadowOffset = 0;
    /// Shrinks the type (never grows it) so the widest line fits the width.
    bool shrinkToFit = true;

    void Draw(Renderer& renderer, const DrawContext& ctx) const override;
};

}  // namespace engine::ui
