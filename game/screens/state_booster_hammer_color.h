#pragma once
/// The colour hammer pop-up "BoosterHammerColor": every cube of one number is
/// outlined on the board between a top and a bottom bar, a looping hand taps
/// the use button, and using it removes all of them for one colour hammer
/// ("userColorHammer" is tracked). Closing it unused takes the outlines off.
/// Whoever opens it sets `TerminatedIndex` first.

#include "engine/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/screens/booster_popup.h"

namespace pellix {

class StateBoosterHammerColor : public BoosterPopup {
public:
    /// The cube index to remove; set before the pop-up opens.
    static inline int TerminatedIndex = 0;

    // ---- Scene references -------------------------------------------------------
    engine::ui::RectTransform* Hand = nullptr;
    /// The hand is drawn from several shapes: it fades as one group.
    engine::ui::CanvasGroup* ImgHand = nullptr;
    /// Two rings that spread from the tap point.
    engine::ui::Image* TapEffect = nullptr;
    engine::ui::Image* TapEffect2 = nullptr;
    engine::ui::Graphic* BackgroundTerminatedBlock = nullptr;
    engine::ui::Text* TextTerminatedBlock = nullptr;

    // ---- State ------------------------------------------------------------------
    engine::Sequence handSequence;

    /// The use button.
    void OnActionClick();
    void OnCloseClicked();

    void OnEnter(bool isAnim) override;
    /// The base closing, then the hand stops.
    void OnExit(bool isAnim) override;

private:
    void BuildHandSequence();
};

}  // namespace pellix
