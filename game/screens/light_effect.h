#pragma once
/// A twinkling light: every couple of seconds of real time the picture pops up
/// somewhere near its home position and fades back to nothing. It runs only
/// while its canvas is enabled, and independent of the time scale.


#include "engine/object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace pellix {

class LightEffect : public engine::Component {
public:

    engine::ui::RectTransform* _rect = nullptr;
    engine::ui::Canvas* _canvas = nullptr;
    /// Reference px of the random jump around the home position.
    float randomRange = 10;
    float minSize = 0.5f, maxSize = 1;
    /// Seconds to grow, and again to shrink.
    float duration = 0.7f;
    /// Seconds between flashes.
    float loopTime = 2;
    /// Seconds since the last flash.
    float timeCounter = 10;

    /// Plays one flash.
    void DoAnim();

    void OnEnable() override;
    void Update() override;

private:
    /// Once, as soon as the references are set: hides the picture, draws the
    /// loop length and phase, records the home position.
    void Init();
    float Range(float lo, float hi);
    engine::Vec2 originalPos{};
    bool initialised_ = false;
};

}  // namespace pellix
