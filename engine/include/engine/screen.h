#pragma once
/// The screen the game is shown on, as the user interface sees it: its size
/// in reference pixels of the 1080×1920 layout, and its safe area, the part
/// that no notch or other cut-out covers. Desktop windows and headless runs
/// have no cut-out unless one is simulated with `SetTopCutout` (the
/// `--safe-area` option); a simulated cut-out is drawn black over the top of
/// every frame, as a notch would hide it.

#include "engine/math.h"

namespace engine {

class Screen {
public:
    /// Reference pixels.
    static float width();
    static float height();
    /// The uncovered part, reference pixels, top-left origin, y down.
    static Rect safeArea();
    /// Reference pixels cut off at the top edge; 0 (the default): none.
    /// Clamped to [0, half the height].
    static void SetTopCutout(float referencePx);
    static float topCutout();
    static void Reset() { SetTopCutout(0); }
};

}  // namespace engine
