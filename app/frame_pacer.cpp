#include "app/frame_pacer.h"

#include <algorithm>

namespace pellix {

namespace {

using Item = engine::FrameSignature::Item;

void Cover(engine::Rect& box, bool& any, const engine::Rect& r) {
    if (!any) {
        box = r;
        any = true;
        return;
    }
    float x1 = std::max(box.x + box.w, r.x + r.w), y1 = std::max(box.y + box.h, r.y + r.h);
    box.x = std::min(box.x, r.x);
    box.y = std::min(box.y, r.y);
    box.w = x1 - box.x;
    box.h = y1 - box.y;
}

}  // namespace

FramePacer::Draw FramePacer::Decide(const engine::FrameSignature& frame, double now) {
    Draw d;
    bool adopt = false;
    const engine::FrameSignature& shown = frame_;
    const bool ambientDue = frame.ambient != shown.ambient && now - wholeAt_ >= kAmbientSeconds;
    if (!shown_ || frame.base != shown.base || frame.width != shown.width ||
        frame.height != shown.height || ambientDue) {
        d.kind = Draw::Whole;
    } else if (frame.scene != shown.scene) {
        // The UI items that differ lie between the longest common head and
        // tail of the two lists: one star more, or one changed, marks that
        // star alone. Both its old and its new place are drawn again.
        const std::vector<Item>&a = shown.ui, &b = frame.ui;
        size_t head = 0;
        while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
        size_t tail = 0;
        while (tail < a.size() - head && tail < b.size() - head &&
               a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
            ++tail;
        engine::Rect box;
        bool any = false;
        for (size_t i = head; i < a.size() - tail; ++i) Cover(box, any, a[i].bounds);
        for (size_t i = head; i < b.size() - tail; ++i) Cover(box, any, b[i].bounds);
        const float screen = static_cast<float>(frame.width) * static_cast<float>(frame.height);
        if (!any) {
            d.kind = Draw::Whole;  // equal lists with a different sum: be safe
        } else {
            float x0 = std::max(0.0f, box.x), y0 = std::max(0.0f, box.y);
            float x1 = std::min(static_cast<float>(frame.width), box.x + box.w);
            float y1 = std::min(static_cast<float>(frame.height), box.y + box.h);
            if (x1 <= x0 || y1 <= y0) {
                d.kind = Draw::None;  // all of it off screen: nothing to draw,
                adopt = true;         // but the frame is the one shown now
            } else if ((x1 - x0) * (y1 - y0) > kMaxRegionShare * screen) {
                d.kind = Draw::Whole;
            } else {
                d.kind = Draw::Region;
                d.region = {x0, y0, x1 - x0, y1 - y0};
            }
        }
    }
    if (d.kind == Draw::None && !adopt) return d;
    if (d.kind == Draw::Whole) wholeAt_ = now;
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
