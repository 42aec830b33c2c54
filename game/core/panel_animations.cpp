/*
 * Moves, scales and fades interface elements with real-time tweens. A slide works on the panel's
 * two anchors: Displacement turns a direction into an offset and AnchorTween builds the tween of
 * one anchor, so both need the same duration, easing and delay or the panel changes size on the
 * way. Show, Hide and HideNoAnim first kill the panel's running tweens; the other animations add
 * theirs without doing so. The last functions are plain setters and helpers with no tween.
 */
#include "game/core/extension_methods.h"

#include <memory>

#include "engine/log.h"
#include "engine/tween_shortcuts.h"
#include "engine/ui/clipboard.h"
#include "engine/ui/ui_tweens.h"

namespace pellix {

using engine::Clock;
using engine::Vec2;
using engine::ui::RectTransform;

namespace {

Vec2 LerpVec(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }

/// Tweens one anchor of `rect`; with a curve the progress goes through it.
engine::Tween AnchorTween(RectTransform& rect, bool isMax, Vec2 end, float duration,
                          engine::Ease ease, const AnimationCurve& curve) {
    // Gives a reference to the live anchor, so later tween steps write to the panel itself; rect
    // must outlive the tween.
    auto field = [&rect, isMax]() -> Vec2& { return isMax ? rect.anchorMax : rect.anchorMin; };
    if (!curve) {
        return (isMax ? engine::ui::DOAnchorMax(rect, end, duration, Clock::Real)
                      : engine::ui::DOAnchorMin(rect, end, duration, Clock::Real))
            .SetEase(ease);
    }
    // Shared by the two lambdas below: the getter records the anchor it finds and the setter
    // interpolates from it. The tween runs linearly from 0 to 1, so the curve alone shapes the
    // motion and `ease` is ignored. LerpVec does not clamp, so a curve may overshoot: going from 1
    // to 0, a value of 1.1 gives -0.1.
    auto start = std::make_shared<Vec2>();
    return engine::Tweens()
        .To(
            [field, start] {
                *start = field();
                return 0.0f;
            },
            [field, start, end, curve](float t) { field() = LerpVec(*start, end, curve(t)); }, 1.0f,
            duration, Clock::Real)
        .SetEase(engine::Ease::Linear)
        .SetTarget(&rect.transform());
}

}  // namespace

Vec2 PanelAnimations::Displacement(eDirection direction, float k) {
    switch (direction) {
        case eDirection::Left: return {-k, 0};
        case eDirection::Right: return {k, 0};
        case eDirection::Top: return {0, k};
        case eDirection::Bottom: return {0, -k};
    }
    return {0, 0};
}

void PanelAnimations::Show(RectTransform& rect, eDirection direction, Vec2 posMin, Vec2 posMax,
                           std::function<void()> callback, AnimationCurve curve, engine::Ease ease,
                           float duration, float delay) {
    rect.gameObject().SetActive(true);
    rect.transform().SetLocalScale({1, 1, 1});
    engine::ui::KillTweens(rect);
    Vec2 d = Displacement(direction, offset);
    // With offset 1, Left and a panel filling its parent, (0, 0) to (1, 1), the anchors start at
    // (-1, 0) and (0, 1), one parent width to the left.
    rect.anchorMin = posMin + d;
    rect.anchorMax = posMax + d;
    AnchorTween(rect, false, posMin, duration, ease, curve).SetDelay(delay);
    engine::Tween last = AnchorTween(rect, true, posMax, duration, ease, curve).SetDelay(delay);
    if (callback) last.OnComplete(std::move(callback));
}

void PanelAnimations::Hide(RectTransform& rect, eDirection direction, Vec2 posMin, Vec2 posMax,
                           std::function<void()> callback, engine::Ease ease, AnimationCurve curve,
                           float delay, float duration) {
    engine::ui::KillTweens(rect);
    // Starts from the given position wherever a killed tween left the panel, so hiding in the
    // middle of a Show jumps there first.
    rect.anchorMin = posMin;
    rect.anchorMax = posMax;
    Vec2 d = Displacement(direction, offset);
    AnchorTween(rect, true, posMax + d, duration, ease, curve).SetDelay(delay);
    engine::Tween last = AnchorTween(rect, false, posMin + d, duration, ease, curve).SetDelay(delay);
    if (callback) last.OnComplete(std::move(callback));
}

void PanelAnimations::HideNoAnim(RectTransform& rect, eDirection direction, Vec2 posMin,
                                 Vec2 posMax) {
    engine::ui::KillTweens(rect);
    Vec2 d = Displacement(direction, offset);
    rect.anchorMin = posMin + d;
    rect.anchorMax = posMax + d;
}

void PanelAnimations::MoveAlitte(RectTransform& rect, eDirection direction, Vec2 posMin,
                                 Vec2 posMax, float duration, engine::Ease ease, float off,
                                 AnimationCurve curve) {
    Vec2 d = Displacement(direction, off);
    // The target is measured from posMin and posMax, not from the current anchors, so repeated
    // calls do not add up.
    AnchorTween(rect, false, posMin + d, duration, ease, curve);
    AnchorTween(rect, true, posMax + d, duration, ease, curve);
}

void PanelAnimations::GoBack(RectTransform& rect, Vec2 posMin, Vec2 posMax, float duration,
                             engine::Ease ease) {
    AnchorTween(rect, false, posMin, duration, ease, {});
    AnchorTween(rect, true, posMax, duration, ease, {});
}

void PanelAnimations::ShowByScale(RectTransform& rect, float delay) {
    rect.gameObject().SetActive(true);
    engine::DOScale(rect.transform(), {1, 1, 1}, 2.0f / 15.0f, Clock::Real).SetDelay(delay);
}

void PanelAnimations::HideByScale(RectTransform& rect, float delay) {
    // The completion lambda keeps this raw pointer, so the object must still exist when the tween
    // ends.
    engine::GameObject* o = &rect.gameObject();
    engine::DOScale(rect.transform(), {0, 0, 0}, 2.0f / 15.0f, Clock::Real)
        .SetDelay(delay)
        .OnComplete([o] { o->SetActive(false); });
}

void PanelAnimations::ShowByFade(engine::ui::Graphic& graphic, float delay) {
    graphic.gameObject().SetActive(true);
    graphic.color.a = 0;
    engine::ui::DOFade(graphic, 1.0f, 0.4f, Clock::Real).SetDelay(delay);
}

void PanelAnimations::HideByFade(engine::ui::Graphic& graphic, float delay) {
    // A half-transparent graphic turns opaque here at once, before the delay has passed.
    graphic.color.a = 1;
    engine::GameObject* o = &graphic.gameObject();
    engine::ui::DOFade(graphic, 0.0f, 0.4f, Clock::Real).SetDelay(delay).OnComplete([o] {
        o->SetActive(false);
    });
}

void PanelAnimations::SetAlpha(engine::ui::Graphic& graphic, float alpha) { graphic.color.a = alpha; }
void PanelAnimations::SetAlpha(engine::SpriteRenderer& sprite, float alpha) { sprite.color.a = alpha; }
// A cube has an alpha field beside color.a; this sets that field, and SetColorWithOutAlpha leaves
// it untouched.
void PanelAnimations::SetAlpha(engine::CubeRenderer& cube, float alpha) { cube.alpha = alpha; }

void PanelAnimations::SetColorWithOutAlpha(engine::ui::Graphic& graphic, engine::Color color) {
    graphic.color = color.WithAlpha(graphic.color.a);
}
void PanelAnimations::SetColorWithOutAlpha(engine::SpriteRenderer& sprite, engine::Color color) {
    sprite.color = color.WithAlpha(sprite.color.a);
}
void PanelAnimations::SetColorWithOutAlpha(engine::CubeRenderer& cube, engine::Color color) {
    cube.color = color.WithAlpha(cube.color.a);
}

void PanelAnimations::UpdateAnchorPosY(RectTransform& rect, float y) {
    rect.anchoredPosition.y = y;
}

void PanelAnimations::CopyToClipboard(const std::string& s) { engine::ui::Clipboard::SetText(s); }

std::string PanelAnimations::GetNameOfLevel(const std::string& s) {
    // substr throws when its start lies past the end, hence the check. Exactly 7 characters give
    // "" without a warning, and "abcdefg12" gives "12".
    if (s.size() < 7) {
        engine::Log::Warning("GetNameOfLevel: '" + s + "' is shorter than 7 characters");
        return {};
    }
    return s.substr(7);
}

}  // namespace pellix
