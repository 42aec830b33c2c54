/*
 * Flashes a picture at random points around its home position. Update adds up real time while the
 * canvas is enabled and starts a flash each time the loop length is passed; setup runs once,
 * before the first flash.
 */
#include "game/screens/light_effect.h"

#include "engine/random.h"
#include "engine/time.h"
#include "engine/tween_shortcuts.h"
#include "engine/ui/ui_tweens.h"

namespace pellix {

using engine::Clock;

float LightEffect::Range(float lo, float hi) { return engine::EffectRandom::Range(lo, hi); }

void LightEffect::OnEnable() { Init(); }

void LightEffect::Init() {
    // The flag matters on a second enable: another run would stretch loopTime again and take a
    // jumped position as home.
    if (initialised_ || !_rect) return;
    initialised_ = true;
    _rect->transform().SetLocalScale({0, 0, 0});
    // A loop of 2 s becomes 2 to 3 s, and the random start keeps several lights out of step.
    loopTime = Range(loopTime, 1.5f * loopTime);
    timeCounter = Range(0.0f, loopTime);
    originalPos = _rect->anchoredPosition;
}

void LightEffect::Update() {
    // A scene built in code sets the references after the component is
    // added, so the first enable may have come too early.
    Init();
    if (!_rect || !_canvas || !_canvas->enabled()) return;
    timeCounter += engine::Time::unscaledDeltaTime();
    if (timeCounter > loopTime) {
        timeCounter = 0;
        DoAnim();
    }
}

void LightEffect::DoAnim() {
    if (!_rect) return;
    engine::ui::KillTweens(*_rect);
    engine::Transform& t = _rect->transform();
    t.SetLocalScale({0, 0, 0});
    engine::Vec2 p;
    // Draws from the square until the point falls inside the unit circle, so the jump stays within
    // randomRange in every direction.
    do {
        p = {Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    } while (p.x * p.x + p.y * p.y > 1);
    _rect->anchoredPosition = originalPos + p * randomRange;
    float size = Range(minSize, maxSize);
    engine::DOScale(t, {size, size, size}, duration, Clock::Real);
    // Shrinking waits for the growth to end: with 0.7 s each, a flash lasts 1.4 s.
    engine::DOScale(t, {0, 0, 0}, duration, Clock::Real).SetDelay(duration);
}

}  // namespace pellix
