#pragma once

#include <vector>

#include "engine/renderer.h"

namespace pellix {

/// Which of the window's frames are drawn, and how much of each. The game
/// itself runs every frame at the full rate whatever is drawn, so play and
/// its clocks are the same as when every frame is drawn; only drawing is
/// saved:
/// - a frame equal to the one on screen is not drawn;
/// - one whose UI alone changed in small parts of the screen redraws those
///   parts only (a twinkling star costs its own pixels, not the screen's);
/// - one that differs in ambient decoration alone waits until
///   `kAmbientSeconds` have passed since the last whole frame;
/// - one whose UI changed in decoration alone (UiRectDraw::ambient: a
///   twinkling star) waits until `kAmbientUiSeconds` have passed since the
///   last frame drawn, so a screen at rest shows its sparkle at a low rate.
/// Everything else is drawn whole, at once, and with it any decoration due.
class FramePacer {
public:
    static constexpr double kAmbientSeconds = 1.0;
    /// A twinkle is still smooth at this rate and costs a fifth of sixty.
    static constexpr double kAmbientUiSeconds = 1.0 / 12;
    /// Changes reaching more of the screen than this share redraw it whole.
    static constexpr float kMaxRegionShare = 0.3f;

    /// Changes far apart redraw as separate places, at most this many.
    static constexpr int kMaxRegions = 3;

    struct Draw {
        enum Kind { None, Region, Whole } kind = None;
        /// Region: the places to draw again, output pixels.
        engine::Rect regions[kMaxRegions];
        int count = 0;
    };
    /// What to draw of the frame summed up as `frame` at `now` (seconds on a
    /// steady clock). Whatever is drawn becomes the picture on screen.
    Draw Decide(const engine::FrameSignature& frame, double now);
    /// The picture on screen was lost or may be stale (the window was
    /// uncovered, restored or resized): the next frame is drawn whole.
    void Invalidate() { shown_ = false; }

private:
    bool shown_ = false;
    engine::FrameSignature frame_;
    std::vector<engine::Rect> boxes_;  // scratch, kept for its capacity
    double wholeAt_ = 0;
    double drawnAt_ = 0;
};

}  // namespace pellix
