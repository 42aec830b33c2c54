#pragma once
/// The first-run hint: on the very first game a hand drags sideways under the
/// waiting cube and lets go, with a caption, until the player's first shot.
/// After that shot (stored with the other progress) it never shows again.
/// Drawn under every screen of the interface, so a pop-up covers it.

#include <string>

#include "engine/object.h"
#include "engine/renderer.h"

namespace pellix {

class ShotHint : public engine::Component {
public:
    // ---- Scene data -------------------------------------------------------------
    /// One drag and release, seconds.
    float cycleSeconds = 2.2f;
    /// How far the hand travels to each side, reference px of the 1080×1920 layout.
    float swingPx = 190;
    /// How far under the waiting cube the hand moves, reference px: in the
    /// space the pile must keep clear, over the cube's own column.
    float belowPx = 190;
    float handPx = 150;
    float captionPx = 40;
    std::string caption = "DRAG TO AIM \u2022 RELEASE TO SHOOT";
    /// The interface element that hands touches to the board.
    std::string boardTouchArea = "BoardTouchArea";

    /// Whether the hint is on screen now (tests, the state dump). It asks the
    /// interface what lies on top of the pit, which costs a frame's worth of
    /// allocations: it is looked at when drawing, not every update.
    bool Showing() const;

    void Update() override;
    void RenderUi(engine::Renderer& renderer) override;

private:
    float age_ = 0;
};

}  // namespace pellix
