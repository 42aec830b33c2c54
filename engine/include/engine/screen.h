#pragma once
/// The screen the game is shown on, as the user interface and the 3-D view
/// see it: the output's size in pixels, the layout's size in layout pixels
/// (the 1080×1920 reference extended to the output's shape, see `UiScale`),
/// its safe area, the part that no notch and no bar at the bottom covers, and
/// where the 1080×1920 reference frame sits in it, which is what the board's
/// camera is fitted to. Desktop windows and headless runs have no cut-out
/// unless one is simulated (the `--safe-area` option); a simulated top
/// cut-out is drawn black over the top of every frame, as a notch would hide
/// it.
///
/// The output's size follows whatever the game is drawn into: the window's
/// drawable, the headless image. Until one is set it is 1080×1920.

#include "engine/math.h"
#include "engine/renderer.h"
#include "engine/ui/ui_scale.h"

namespace engine {

class Screen {
public:
    /// Output pixels; a size that is not positive is ignored.
    static void SetOutputSize(int width, int height);
    static int outputWidth();
    static int outputHeight();
    /// The mapping of layout pixels onto the output.
    static ui::UiScale Mapping();
    /// Layout pixels: 1080 wide and 1920 tall, or more on one side.
    static float width();
    static float height();
    /// The uncovered part, layout pixels, top-left origin, y down.
    static Rect safeArea();
    /// Layout pixels cut off at the top edge; 0 (the default): none.
    /// Clamped to [0, 960].
    static void SetTopCutout(float layoutPx);
    static float topCutout();
    /// Layout pixels at the bottom edge kept free of the layout's content (a
    /// phone's home bar, a banner); 0 (the default): none. Clamped to [0, 960].
    static void SetBottomInset(float layoutPx);
    static float bottomInset();
    /// The 1080×1920 reference frame in the layout, layout pixels: centred
    /// across, and down the layout centred in the safe area as far as the
    /// layout's extra height allows (a layout just 1920 tall has it at the
    /// top edge whatever the insets).
    static Rect referenceFrame();
    /// `camera` with its field of view fitted to the reference frame on the
    /// current output, as the board is drawn and picked.
    static Camera Framed(Camera camera);
    static void Reset();
};

}  // namespace engine
