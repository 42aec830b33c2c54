/*
 * Wraps a reference to a transform or field in a getter and setter, and hands both to the
 * process-wide manager, which reads the start value only once the tween starts. Nothing here keeps
 * the driven object alive: it must stay at its address until its tweens are gone, so kill them by
 * target before destroying or moving it.
 */
#pragma once
/// Tweens on transforms and plain fields. Each names the thing it drives as its
/// target, so `Tweens().KillTarget(&transform)` (or `&field`) stops them.

#include "engine/object.h"
#include "engine/tween.h"
#include "engine/ui/image.h"

namespace engine {

inline Tween DOMove(Transform& t, Vec3 end, float duration, Clock clock) {
    return Tweens()
        .To([&t] { return t.position(); }, [&t](Vec3 v) { t.SetPosition(v); }, end, duration, clock)
        .SetTarget(&t);
}

inline Tween DOLocalMove(Transform& t, Vec3 end, float duration, Clock clock) {
    return Tweens()
        .To([&t] { return t.localPosition(); }, [&t](Vec3 v) { t.SetLocalPosition(v); }, end, duration,
            clock)
        .SetTarget(&t);
}

inline Tween DOScale(Transform& t, Vec3 end, float duration, Clock clock) {
    return Tweens()
        .To([&t] { return t.localScale(); }, [&t](Vec3 v) { t.SetLocalScale(v); }, end, duration, clock)
        .SetTarget(&t);
}

inline Tween DOScaleX(Transform& t, float end, float duration, Clock clock) {
    return Tweens()
        .To([&t] { return t.localScale().x; },
            [&t](float x) {
                // Reads y and z afresh at each write, so changes made to them meanwhile survive:
                // (1, 2, 3) with x at 0.5 becomes (0.5, 2, 3).
                Vec3 s = t.localScale();
                t.SetLocalScale({x, s.y, s.z});
            },
            end, duration, clock)
        .SetTarget(&t);
}

/// World rotation, the short way round.
inline Tween DORotateQuaternion(Transform& t, Quat end, float duration, Clock clock) {
    return Tweens()
        .To([&t] { return t.rotation(); }, [&t](Quat q) { t.SetRotation(q); }, end, duration, clock)
        .SetTarget(&t);
}

inline Tween DOFloat(float& field, float end, float duration, Clock clock) {
    return Tweens()
        .To([&field] { return field; }, [&field](float v) { field = v; }, end, duration, clock)
        .SetTarget(&field);
}

// Writes all four channels, so it overrides a DOFade running on the same field; both share one
// target and are killed together.
inline Tween DOColor(Color& field, Color end, float duration, Clock clock) {
    return Tweens()
        .To([&field] { return field; }, [&field](Color v) { field = v; }, end, duration, clock)
        .SetTarget(&field);
}

/// The colour's alpha only.
inline Tween DOFade(Color& field, float alpha, float duration, Clock clock) {
    return Tweens()
        .To([&field] { return field.a; }, [&field](float a) { field.a = a; }, alpha, duration, clock)
        .SetTarget(&field);
}

inline Tween DOFillAmount(ui::Image& image, float end, float duration, Clock clock) {
    // The target is therefore the address of `fillAmount`: `KillTarget(&image)` does not stop this
    // tween, `KillTarget(&image.fillAmount)` does.
    return DOFloat(image.fillAmount, end, duration, clock);
}

}  // namespace engine
