#pragma once
/// Tweens on user-interface elements. Rectangle tweens (anchors, position,
/// size, world moves and paths) take the element's `Transform` as their
/// target, like the transform shortcuts do for scale, so
/// `KillTweens(rect)` stops every one of them; graphic and group tweens take
/// the graphic or the group. Every call names its clock.

#include <memory>
#include <vector>

#include "engine/tween.h"
#include "engine/tween_shortcuts.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

inline Tween DOAnchorMin(RectTransform& rt, Vec2 end, float duration, Clock clock) {
    return Tweens()
        .To([&rt] { return rt.anchorMin; }, [&rt](Vec2 v) { rt.anchorMin = v; }, end, duration,
            clock)
        .SetTarget(&rt.transform());
}

inline Tween DOAnchorMax(RectTransform& rt, Vec2 end, float duration, Clock clock) {
    return Tweens()
        .To([&rt] { return rt.anchorMax; }, [&rt](Vec2 v) { rt.anchorMax = v; }, end, duration,
            clock)
        .SetTarget(&rt.transform());
}

inline Tween DOAnchorPos(RectTransform& rt, Vec2 end, float duration, Clock clock) {
    return Tweens()
        .To([&rt] { return rt.anchoredPosition; }, [&rt](Vec2 v) { rt.anchoredPosition = v; }, end,
            duration, clock)
        .SetTarget(&rt.transform());
}

inline Tween DOSizeDelta(RectTransform& rt, Vec2 end, float duration, Clock clock) {
    return Tweens()
        .To([&rt] { return rt.sizeDelta; }, [&rt](Vec2 v) { rt.sizeDelta = v; }, end, duration,
            clock)
        .SetTarget(&rt.transform());
}

/// Moves the pivot to a UI world position.
inline Tween DOMove(RectTransform& rt, Vec3 world, float duration, Clock clock) {
    return Tweens()
        .To([&rt] { return rt.WorldPosition(); }, [&rt](Vec3 v) { rt.SetWorldPosition(v); },
            world, duration, clock)
        .SetTarget(&rt.transform());
}

/// Moves the pivot along a Catmull-Rom curve through UI world `waypoints`,
/// starting from where it is when the tween starts.
inline Tween DOPath(RectTransform& rt, std::vector<Vec3> waypoints, float duration, Clock clock) {
    return Tweens()
        .Path([&rt] { return rt.WorldPosition(); }, [&rt](Vec3 v) { rt.SetWorldPosition(v); },
              std::move(waypoints), duration, clock)
        .SetTarget(&rt.transform());
}

inline Tween DOPunchScale(Transform& t, Vec3 punch, float duration, Clock clock, int vibrato = 10,
                          float elasticity = 1) {
    return Tweens()
        .Punch([&t] { return t.localScale(); }, [&t](Vec3 v) { t.SetLocalScale(v); }, punch,
               duration, clock, vibrato, elasticity)
        .SetTarget(&t);
}

inline Tween DOShakeScale(Transform& t, float strength, float duration, Clock clock,
                          int vibrato = 10) {
    return Tweens()
        .Shake([&t] { return t.localScale(); }, [&t](Vec3 v) { t.SetLocalScale(v); },
               {strength, strength, strength}, duration, clock, vibrato)
        .SetTarget(&t);
}

/// Turns about the z axis (the one facing the player) by `degrees`, relative
/// to where it is when the tween starts.
inline Tween DORotateZBy(Transform& t, float degrees, float duration, Clock clock) {
    auto start = std::make_shared<float>(0.0f);
    return Tweens()
        .To(
            [&t, start] {
                *start = t.localEulerAngles().z;
                return 0.0f;
            },
            [&t, start](float v) {
                Vec3 e = t.localEulerAngles();
                t.SetLocalEulerAngles({e.x, e.y, *start + v});
            },
            degrees, duration, clock)
        .SetTarget(&t);
}

inline Tween DOFade(CanvasGroup& g, float alpha, float duration, Clock clock) {
    return Tweens()
        .To([&g] { return g.alpha; }, [&g](float a) { g.alpha = a; }, alpha, duration, clock)
        .SetTarget(&g);
}

inline Tween DOFade(Graphic& g, float alpha, float duration, Clock clock) {
    return Tweens()
        .To([&g] { return g.color.a; }, [&g](float a) { g.color.a = a; }, alpha, duration, clock)
        .SetTarget(&g);
}

inline Tween DOColor(Graphic& g, Color end, float duration, Clock clock) {
    return Tweens()
        .To([&g] { return g.color; }, [&g](Color c) { g.color = c; }, end, duration, clock)
        .SetTarget(&g);
}

inline Tween DOFillAmount(Image& image, float end, float duration, Clock clock) {
    return Tweens()
        .To([&image] { return image.fillAmount; }, [&image](float v) { image.fillAmount = v; },
            end, duration, clock)
        .SetTarget(&image);
}

/// Stops the rectangle tweens and the scale tweens of an element.
inline void KillTweens(RectTransform& rt, bool complete = false) {
    Tweens().KillTarget(&rt.transform(), complete);
}

}  // namespace engine::ui
