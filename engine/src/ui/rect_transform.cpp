/*
 * Works out where a UI rectangle lies from its anchors, offsets and chain of parent rectangles.
 * Resolve recurses up to the root and returns the pivot's position, the unscaled size and the
 * accumulated scale, with y running up from the bottom left. ReferenceRect turns that into a
 * rectangle with y running down, and SetWorldPosition solves the same equation backwards. Nothing
 * is cached, so a change to a parent shows at the next call.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>

#include "engine/ui/canvas.h"
#include "engine/screen.h"

namespace engine::ui {

namespace {
Vec2 Mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
Vec2 Lerp(Vec2 a, Vec2 b, Vec2 t) { return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y}; }
Vec2 Scale2(const Transform& t) { return {t.localScale().x, t.localScale().y}; }
}  // namespace

RectTransform& RectTransform::Place(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivotAt) {
    anchorMin = anchorMax = anchor;
    anchoredPosition = position;
    sizeDelta = size;
    pivot = pivotAt;
    return *this;
}

RectTransform& RectTransform::Stretch(float left, float top, float right, float bottom) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    pivot = {0.5f, 0.5f};
    // In a parent 100 wide, margins of 10 left and 30 right give a delta of -40, so a width of 60,
    // and a shift of -10, so a centre at 40: the rectangle spans 10 to 70.
    sizeDelta = {-(left + right), -(top + bottom)};
    anchoredPosition = {(left - right) / 2, (bottom - top) / 2};
    return *this;
}

RectTransform* RectTransform::parentRect() const {
    // A canvas ends the chain, so a rectangle beside one is a root whatever lies above it.
    if (gameObject().GetComponent<Canvas>()) return nullptr;
    for (Transform* p = transform().parent(); p; p = p->parent())
        if (auto* rt = p->gameObject().GetComponent<RectTransform>()) return rt;
    return nullptr;
}

bool RectTransform::IsRoot() const { return parentRect() == nullptr; }

RectTransform::Placement RectTransform::Resolve() const {
    const RectTransform* parent = parentRect();
    Placement out;
    out.pivot = pivot;
    if (!parent) {
        // A root fills the screen: its anchors, position and size delta are ignored.
        out.size = {Screen::width(), Screen::height()};
        out.pivotPx = Mul(out.size, pivot);
        out.scale = Scale2(transform());
        return out;
    }
    Placement p = parent->Resolve();
    Vec2 aMin = anchorMin, aMax = anchorMax, position = anchoredPosition, delta = sizeDelta;
    if (onReferenceFrame) {
        // From the parent's bottom-left corner, which is the layout's.
        Rect f = Screen::referenceFrame();
        aMin = aMax = {0, 0};
        delta = {f.w, f.h};
        position = {f.x + pivot.x * f.w, Screen::height() - f.y - f.h + pivot.y * f.h};
    }
    // The anchor point measured from the parent's pivot, in the parent's unscaled units; the
    // parent's scale is applied once the offset is added.
    Vec2 reference = Mul(p.size, Lerp(aMin, aMax, pivot)) - Mul(p.size, p.pivot);
    out.pivotPx = p.pivotPx + Mul(p.scale, reference + position);
    out.size = Mul(p.size, aMax - aMin) + delta;
    out.scale = Mul(p.scale, Scale2(transform()));
    return out;
}

Rect RectTransform::ReferenceRect() const {
    Placement p = Resolve();
    Vec2 drawn = Mul(p.size, p.scale);
    Vec2 lo = p.pivotPx - Mul(drawn, p.pivot);
    Vec2 hi = lo + drawn;
    // A negative scale puts `hi` below `lo`, so the corners are sorted to keep width and height
    // from going negative.
    float x0 = std::min(lo.x, hi.x), x1 = std::max(lo.x, hi.x);
    float y0 = std::min(lo.y, hi.y), y1 = std::max(lo.y, hi.y);
    return {x0, Screen::height() - y1, x1 - x0, y1 - y0};
}

Vec3 RectTransform::WorldPosition() const {
    Vec2 px = Resolve().pivotPx;
    return {px.x / kPixelsPerUnit, px.y / kPixelsPerUnit, 0};
}

void RectTransform::SetWorldPosition(Vec3 world) {
    const RectTransform* parent = parentRect();
    // Resolve does not read anchoredPosition in either case, so writing it would move nothing.
    if (!parent || onReferenceFrame) return;
    Placement p = parent->Resolve();
    Vec2 want{world.x * kPixelsPerUnit, world.y * kPixelsPerUnit};
    Vec2 local = want - p.pivotPx;
    // Under a zero scale every offset lands on the parent's pivot, so no answer is better than
    // another; 0 avoids the division.
    local.x = p.scale.x != 0 ? local.x / p.scale.x : 0;
    local.y = p.scale.y != 0 ? local.y / p.scale.y : 0;
    Vec2 reference = Mul(p.size, Lerp(anchorMin, anchorMax, pivot)) - Mul(p.size, p.pivot);
    anchoredPosition = local - reference;
}

}  // namespace engine::ui
