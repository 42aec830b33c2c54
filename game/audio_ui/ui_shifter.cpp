/*
 * Offsets two lists of UI elements from the screen's cut-out and bottom inset.
 */
#include "game/audio_ui/ui_shifter.h"

#include "engine/screen.h"

namespace pellix {

void UIShifter::Start() {
    bool cutOut = engine::Screen::topCutout() > 0;
    float down = cutOut ? kNotchShift : kPlainShift;
    // Relative to the current position: with a cut-out, y = -50 becomes -150, and a second run
    // would shift again.
    for (engine::ui::RectTransform* rt : uiNeedShift)
        if (rt) rt->anchoredPosition.y -= down;
    for (engine::ui::RectTransform* rt : uiNeedShiftUp)
        if (rt) rt->anchoredPosition.y += engine::Screen::bottomInset();
}

}  // namespace pellix
