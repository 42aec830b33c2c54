#pragma once
/// Moves top-of-screen elements clear of a notch, once, at start: 100
/// reference px down when the screen has a cut-out at the top (a notch), 20
/// px down when it does not. Layouts place these elements with the 20 px
/// already allowed for. Bottom-of-screen elements move up by the screen's
/// bottom inset (a phone's home bar).

#include <vector>

#include "engine/object.h"
#include "engine/ui/rect_transform.h"

namespace pellix {

class UIShifter : public engine::Component {
public:
    std::vector<engine::ui::RectTransform*> uiNeedShift;
    std::vector<engine::ui::RectTransform*> uiNeedShiftUp;

    /// Reference px moved down on a screen with and without a cut-out.
    static constexpr float kNotchShift = 100;
    static constexpr float kPlainShift = 20;

    void Start() override;
};

}  // namespace pellix
