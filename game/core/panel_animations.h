#pragma once
/// Panel animations and small helpers of the screens: sliding panels in and
/// out by their anchors, scaling and fading elements in and out, and colour,
/// clipboard and list helpers. Every tween here runs on real time, so panels
/// animate while a pop-up holds game time at 0.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/ease.h"
#include "engine/math.h"
#include "engine/random.h"
#include "engine/render_components.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace pellix {

enum class eDirection { Left = 0, Right = 1, Top = 2, Bottom = 3 };

/// A custom easing: normalised time 0..1 to progress. Empty: use the `Ease`.
using AnimationCurve = std::function<float(float)>;

class PanelAnimations {
public:
    /// How far, in anchor units (fractions of the parent's size), Show, Hide
    /// and HideNoAnim place a panel away from its position.
    static inline float offset = 1;

    /// The displacement of a direction for a distance k: Left (−k, 0),
    /// Right (k, 0), Top (0, k), Bottom (0, −k).
    static engine::Vec2 Displacement(eDirection direction, float k);

    /// Activates the panel, sets its scale to 1, stops its tweens, puts its
    /// anchors `offset` away towards `direction` and tweens them back to
    /// posMin/posMax over `duration` after `delay`; `callback` runs as the
    /// maximum-anchor tween completes.
    static void Show(engine::ui::RectTransform& rect, eDirection direction, engine::Vec2 posMin,
                     engine::Vec2 posMax, std::function<void()> callback = {},
                     AnimationCurve curve = {}, engine::Ease ease = engine::Ease::OutBack,
                     float duration = 0.5f, float delay = 0);
    /// Stops the panel's tweens, puts its anchors at posMin/posMax and tweens
    /// them `offset` away towards `direction`; `callback` runs as the
    /// minimum-anchor tween completes. The panel stays active. (The order of
    /// the last parameters differs from Show.)
    static void Hide(engine::ui::RectTransform& rect, eDirection direction, engine::Vec2 posMin,
                     engine::Vec2 posMax, std::function<void()> callback = {},
                     engine::Ease ease = engine::Ease::InBack, AnimationCurve curve = {},
                     float delay = 0, float duration = 0.5f);
    /// Stops the panel's tweens and puts it `offset` away at once.
    static void HideNoAnim(engine::ui::RectTransform& rect, eDirection direction,
                           engine::Vec2 posMin, engine::Vec2 posMax);
    /// Tweens the anchors `off` away towards `direction`, leaving running tweens alone.
    static void MoveAlitte(engine::ui::RectTransform& rect, eDirection direction,
                           engine::Vec2 posMin, engine::Vec2 posMax, float duration,
                           engine::Ease ease, float off, AnimationCurve curve = {});
    /// Tweens the anchors back to posMin/posMax.
    static void GoBack(engine::ui::RectTransform& rect, engine::Vec2 posMin, engine::Vec2 posMax,
                       float duration, engine::Ease ease);
    /// Activates the object and grows it to scale 1 over 2/15 s after `delay`.
    static void ShowByScale(engine::ui::RectTransform& rect, float delay);
    /// Shrinks it to scale 0 over 2/15 s after `delay`, then deactivates it.
    static void HideByScale(engine::ui::RectTransform& rect, float delay);
    /// Activates the object, sets alpha 0 and fades to 1 over 0.4 s after `delay`.
    static void ShowByFade(engine::ui::Graphic& graphic, float delay);
    /// Sets alpha 1, fades to 0 over 0.4 s after `delay`, then deactivates the object.
    static void HideByFade(engine::ui::Graphic& graphic, float delay);

    /// Keeps the colour and replaces its alpha.
    static void SetAlpha(engine::ui::Graphic& graphic, float alpha);
    static void SetAlpha(engine::SpriteRenderer& sprite, float alpha);
    static void SetAlpha(engine::CubeRenderer& cube, float alpha);
    /// Takes red, green and blue from `color` and keeps the alpha.
    static void SetColorWithOutAlpha(engine::ui::Graphic& graphic, engine::Color color);
    static void SetColorWithOutAlpha(engine::SpriteRenderer& sprite, engine::Color color);
    static void SetColorWithOutAlpha(engine::CubeRenderer& cube, engine::Color color);
    /// Replaces the y of the anchored position.
    static void UpdateAnchorPosY(engine::ui::RectTransform& rect, float y);
    static void CopyToClipboard(const std::string& s);
    /// `s` without its first 7 characters; "" (with a warning) when shorter.
    static std::string GetNameOfLevel(const std::string& s);

    /// Shuffles in place, drawing from the effect stream: while n > 1, k := next in 0 … n − 1, n := n − 1,
    /// swap items k and n.
    template <class T>
    static void Shuffle(std::vector<T>& list) {
        std::size_t n = list.size();
        while (n > 1) {
            auto k = static_cast<std::size_t>(engine::EffectRandom::Next() % n);
            n -= 1;
            std::swap(list[k], list[n]);
        }
    }
};

}  // namespace pellix
