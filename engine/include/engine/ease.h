#pragma once
/// Easing curves for tweens: each maps normalised time t in [0, 1] to progress,
/// with 0 -> 0 and 1 -> 1 exactly. Back and elastic curves leave [0, 1] on the
/// way (OutBack peaks about 10% past the end with the usual 1.70158 overshoot).

namespace engine {

enum class Ease {
    Linear,
    InBack,
    OutBack,
    InCirc,
    OutCirc,
    InQuad,
    OutQuad,
    InOutQuad,
    OutCubic,
    InOutSine,
    OutElastic,
    OutBounce,
    /// What a tween uses when nobody asked for a curve.
    Default = OutQuad,
};

/// Progress of `ease` at normalised time `t`. `t` is clamped to [0, 1] (NaN reads
/// as 0), so the ends are exact and out-of-range time never extrapolates.
float Evaluate(Ease ease, float t);

}  // namespace engine
