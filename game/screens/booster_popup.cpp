/*
 * Opens a pop-up by sliding its two bars in from their edges while the whole group fades up, and
 * frees the pop-up to be used again.
 */
#include "game/screens/booster_popup.h"

#include "engine/ui/ui_tweens.h"
#include "game/core/extension_methods.h"

namespace pellix {

void BoosterPopup::SlideIn() {
    // Recorded on the first call only, so later openings slide to the laid-out anchors wherever
    // the bars stand by then.
    if (!anchorsRecorded_) {
        anchorsRecorded_ = true;
        if (Top) TopAnchorMin = Top->anchorMin, TopAnchorMax = Top->anchorMax;
        if (Bot) BotAnchorMin = Bot->anchorMin, BotAnchorMax = Bot->anchorMax;
    }
    used_ = false;
    if (Top)
        ExtensionMethods::Show(*Top, eDirection::Top, TopAnchorMin, TopAnchorMax, {}, {},
                               engine::Ease::OutCirc, durationIn, 0);
    if (Bot)
        ExtensionMethods::Show(*Bot, eDirection::Bottom, BotAnchorMin, BotAnchorMax, {}, {},
                               engine::Ease::OutCirc, durationIn, 0);
    if (_canvasGroup) {
        // An exit fade still running would pull alpha down against this one.
        engine::Tweens().KillTarget(_canvasGroup);
        _canvasGroup->alpha = 0;
        engine::ui::DOFade(*_canvasGroup, 1.0f, durationIn, engine::Clock::Real);
    }
}

}  // namespace pellix
