#pragma once
/// What the two booster pop-ups share: they leave the board in view between
/// a top bar and a bottom bar, which slide in from their edges as the pop-up
/// fades in, and each use is taken once per opening.

#include "engine/math.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/screens/game_state.h"

namespace pellix {

class BoosterPopup : public GameState {
public:
    engine::ui::RectTransform* Top = nullptr;
    engine::ui::RectTransform* Bot = nullptr;
    /// The boosters left, as the pop-up shows them.
    engine::ui::Text* StockText = nullptr;
    /// The bars' anchors as laid out, taken at the first opening (the scene
    /// sets the bars after the component wakes).
    engine::Vec2 TopAnchorMin{}, TopAnchorMax{}, BotAnchorMin{}, BotAnchorMax{};

protected:
    /// Replaces the base opening: the bars slide in (OutCirc, `durationIn`)
    /// and the whole pop-up fades from 0 to 1, on real time. A new opening
    /// may be used again.
    void SlideIn();
    /// Used in this opening: later taps and lifts wait for the next one.
    bool used_ = false;

private:
    bool anchorsRecorded_ = false;
};

}  // namespace pellix
