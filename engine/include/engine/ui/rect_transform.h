#pragma once
/// The rectangle of a user-interface element, laid out inside its parent's
/// rectangle by anchors on the layout (the 1080×1920 reference extended to
/// the screen's shape, see `Screen`), as phone UI toolkits do. Positions and
/// sizes are layout ("reference") pixels with y up; the
/// element's scale and rotation are those of its object's `Transform`
/// (scaling pivots on `pivot`; rotation is kept but not drawn).
///
/// A rectangle whose object carries a `Canvas`, or whose parent chain holds no
/// other `RectTransform`, is a root: it covers the whole layout whatever its
/// own fields say.
///
/// UI world space is the plane of the layout: origin at its
/// bottom-left corner, x right, y up, in units of `kPixelsPerUnit` reference
/// pixels. "World position" below always means this space.

#include "engine/math.h"
#include "engine/object.h"

namespace engine::ui {

/// Reference pixels per UI world unit.
inline constexpr float kPixelsPerUnit = 10;

class RectTransform : public Component {
public:
    /// Fractions of the parent's rectangle, (0, 0) its bottom-left corner and
    /// (1, 1) its top-right one.
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    /// Reference px from the anchors' reference point to the pivot.
    Vec2 anchoredPosition{};
    /// Reference px added to the span of the anchors (the size itself when
    /// both anchors coincide).
    Vec2 sizeDelta{100, 100};
    /// The point of the rectangle, as fractions of its size, that
    /// `anchoredPosition` places and that scaling keeps still.
    Vec2 pivot{0.5f, 0.5f};
    /// Set: the rectangle lies on the screen's reference frame (the 1080×1920
    /// part of the layout that the board's camera is fitted to, see
    /// `Screen::referenceFrame`) whatever its anchors, position and size say.
    /// For a child of a root: what is laid out with the board goes under it.
    bool onReferenceFrame = false;

    /// Anchors both at `anchor` (a point of the parent), the pivot at
    /// `position` px from it, and the size `size`.
    RectTransform& Place(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivotAt = {0.5f, 0.5f});
    /// Fills the parent, inset by the given reference px on each side.
    RectTransform& Stretch(float left = 0, float top = 0, float right = 0, float bottom = 0);

    /// The nearest ancestor with a rectangle; none for a root.
    RectTransform* parentRect() const;
    bool IsRoot() const;

    /// Where the element lies in canvas pixels (reference px, origin at the
    /// layout's bottom-left corner, y up).
    struct Placement {
        Vec2 pivotPx;  ///< the pivot
        Vec2 size;     ///< own size before scale
        Vec2 scale;    ///< product of the scales from the canvas down, own included
        Vec2 pivot;
    };
    Placement Resolve() const;
    /// Own size before scale, reference px.
    Vec2 Size() const { return Resolve().size; }
    /// The rectangle as drawn, scales applied, in reference px with the
    /// top-left origin and y down (what the renderer and hit tests use).
    Rect ReferenceRect() const;

    /// The pivot in UI world space (z is 0).
    Vec3 WorldPosition() const;
    /// Moves the pivot there by changing `anchoredPosition`; a root, and a
    /// rectangle on the reference frame, ignore it.
    void SetWorldPosition(Vec3 world);
};

}  // namespace engine::ui
