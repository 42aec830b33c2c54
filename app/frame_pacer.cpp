#include "app/frame_pacer.h"

#include <algorithm>
#include <cstddef>

namespace pellix {

namespace {

using Item = engine::FrameSignature::Item;
using engine::Rect;

Rect Union(const Rect& a, const Rect& b) {
    float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    float x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

float Area(const Rect& r) { return r.w * r.h; }

/// Two places nearly touch: drawn as one, they cost little more than apart.
bool Joins(const Rect& a, const Rect& b, float slack) { return Area(Union(a, b)) <= Area(a) + Area(b) + slack; }

/// Adds `r` to the places to redraw, joining it to one it nearly touches.
void Gather(std::vector<Rect>& boxes, const Rect& r, float slack) {
    for (Rect& b : boxes) {
        if (Joins(b, r, slack)) {
            b = Union(b, r);
            return;
        }
    }
    boxes.push_back(r);
}

}  // namespace

FramePacer::Draw FramePacer::Decide(const engine::FrameSignature& frame, double now) {
    Draw d;
    bool adopt = false;
    const engine::FrameSignature& shown = frame_;
    const bool ambientDue = frame.ambient != shown.ambient && now - wholeAt_ >= kAmbientSeconds;
    const float screen = static_cast<float>(frame.width) * static_cast<float>(frame.height);
    if (!shown_ || frame.base != shown.base || frame.width != shown.width ||
        frame.height != shown.height || ambientDue) {
        d.kind = Draw::Whole;
    } else if (frame.scene != shown.scene) {
        // Items changed in place are compared one by one; when items came or
        // went, the ones that differ lie between the longest common head and
        // tail of the two lists. Both an item's old and new place are drawn.
        const std::vector<Item>&a = shown.ui, &b = frame.ui;
        boxes_.clear();
        const float slack = 0.01f * screen;
        // Whether anything but decoration changed: decoration alone waits.
        bool changed = false, decorationOnly = true;
        auto take = [&](const Item& item) {
            Gather(boxes_, item.bounds, slack);
            changed = true;
            decorationOnly = decorationOnly && item.ambient;
        };
        if (a.size() == b.size()) {
            for (size_t i = 0; i < a.size(); ++i)
                if (!(a[i] == b[i])) {
                    take(a[i]);
                    take(b[i]);
                }
        } else {
            size_t head = 0;
            while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
            size_t tail = 0;
            while (tail < a.size() - head && tail < b.size() - head &&
                   a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
                ++tail;
            for (size_t i = head; i < a.size() - tail; ++i) take(a[i]);
            for (size_t i = head; i < b.size() - tail; ++i) take(b[i]);
        }
        // Not drawn, not adopted: the next frame still differs from the
        // picture on screen and is drawn once the time has come.
        if (changed && decorationOnly && now - drawnAt_ < kAmbientUiSeconds) return d;
        // Boxes grown into each other by joining are joined too; then the
        // closest pairs until few enough are left.
        for (bool joined = true; joined;) {
            joined = false;
            for (size_t i = 0; i < boxes_.size() && !joined; ++i)
                for (size_t j = i + 1; j < boxes_.size() && !joined; ++j)
                    if (Joins(boxes_[i], boxes_[j], slack)) {
                        boxes_[i] = Union(boxes_[i], boxes_[j]);
                        boxes_.erase(boxes_.begin() + static_cast<std::ptrdiff_t>(j));
                        joined = true;
                    }
        }
        while (boxes_.size() > static_cast<size_t>(kMaxRegions)) {
            size_t bi = 0, bj = 1;
            float best = 1e30f;
            for (size_t i = 0; i < boxes_.size(); ++i)
                for (size_t j = i + 1; j < boxes_.size(); ++j) {
                    float grow = Area(Union(boxes_[i], boxes_[j])) - Area(boxes_[i]) - Area(boxes_[j]);
                    if (grow < best) best = grow, bi = i, bj = j;
                }
            boxes_[bi] = Union(boxes_[bi], boxes_[bj]);
            boxes_.erase(boxes_.begin() + static_cast<std::ptrdiff_t>(bj));
        }
        float total = 0;
        for (const Rect& r : boxes_) {
            float x0 = std::max(0.0f, r.x), y0 = std::max(0.0f, r.y);
            float x1 = std::min(static_cast<float>(frame.width), r.x + r.w);
            float y1 = std::min(static_cast<float>(frame.height), r.y + r.h);
            if (x1 <= x0 || y1 <= y0) continue;  // off screen: nothing to draw
            d.regions[d.count++] = {x0, y0, x1 - x0, y1 - y0};
            total += (x1 - x0) * (y1 - y0);
        }
        if (boxes_.empty()) {
            d.kind = Draw::Whole;  // equal lists with a different sum: be safe
        } else if (total > kMaxRegionShare * screen) {
            d.kind = Draw::Whole;
        } else if (d.count == 0) {
            adopt = true;  // all of it off screen: the frame is the one shown now
        } else {
            d.kind = Draw::Region;
        }
        if (d.kind != Draw::Region) d.count = 0;
    }
    if (d.kind == Draw::None && !adopt) return d;
    if (d.kind == Draw::Whole) wholeAt_ = now;
    if (d.kind != Draw::None) drawnAt_ = now;
    // A region keeps the ambient decoration the whole frame showed, apart
    // from inside the region, so the shown ambient state stays that of the
    // last whole frame.
    const uint64_t ambient = d.kind == Draw::Whole ? frame.ambient : shown.ambient;
    frame_.scene = frame.scene;
    frame_.base = frame.base;
    frame_.width = frame.width;
    frame_.height = frame.height;
    frame_.ambient = ambient;
    frame_.ui.assign(frame.ui.begin(), frame.ui.end());  // keeps its capacity
    shown_ = true;
    return d;
}

}  // namespace pellix
