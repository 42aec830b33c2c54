/*
 * Turns linear progress into an eased fraction. The ends are pinned to exactly 0 and 1 before a
 * curve is chosen, so the formulas only see t strictly between them. The back and elastic curves
 * leave that range on the way.
 */
#include "engine/ease.h"

#include <cmath>

#include "engine/math.h"

namespace engine {

namespace {

constexpr float kBack = 1.70158f;  // ~10% overshoot
constexpr float kBackCubic = kBack + 1.0f;

// Four parabolas that meet at height 1, with low points at 0, 0.75, 0.9375 and 0.984375, so each
// rebound is smaller than the last.
float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

}  // namespace

float Evaluate(Ease ease, float t) {
    // Written as !(t > 0) so NaN lands on the start rather than poisoning a value.
    if (!(t > 0.0f)) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InBack:
            return kBackCubic * t * t * t - kBack * t * t;
        case Ease::OutBack: {
            const float u = t - 1.0f;
            return 1.0f + kBackCubic * u * u * u + kBack * u * u;
        }
        case Ease::InCirc:
            return 1.0f - std::sqrt(1.0f - t * t);
        case Ease::OutCirc: {
            const float u = t - 1.0f;
            return std::sqrt(1.0f - u * u);
        }
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2.0f - t);
        case Ease::InOutQuad:
            // Both halves give 0.5 at t = 0.5, so the curve has no jump there.
            return t < 0.5f ? 2.0f * t * t : -1.0f + (4.0f - 2.0f * t) * t;
        case Ease::OutCubic: {
            const float u = t - 1.0f;
            return u * u * u + 1.0f;
        }
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1.0f) * 0.5f;
        case Ease::OutElastic: {
            constexpr float c = 2.0f * kPi / 3.0f;
            // The 0.75 shift makes the sine -1 at t = 0, so the curve starts at 0. At t = 1 the
            // formula would leave about 1.0005, which the early return replaces by 1.
            return std::pow(2.0f, -10.0f * t) * std::sin((t * 10.0f - 0.75f) * c) + 1.0f;
        }
        case Ease::OutBounce:
            return OutBounce(t);
    }
    return t;
}

}  // namespace engine
