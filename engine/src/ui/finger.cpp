/*
 * Decides whether a touch at a button's centre would reach that button, and if not, why.
 * CheckFinger applies its tests in a fixed order and the first that fails gives the result, so a
 * faded button off the screen reports as hidden. The ReachableButtons overloads walk object trees
 * and keep the buttons that pass, while Describe turns a result into text.
 */
#include "engine/ui/finger.h"

#include <cmath>
#include <cstdio>

#include "engine/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine::ui {

namespace {

const Canvas* CanvasOf(const GameObject& o) {
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (auto* c = t->gameObject().GetComponent<Canvas>()) return c;
    return nullptr;
}

/// The opacity the drawing gives the button's object: every enabled group
/// above it multiplies in, across nested canvases, as the UI system draws.
float DrawnAlpha(const GameObject& o) {
    float alpha = 1;
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (auto* g = t->gameObject().GetComponent<CanvasGroup>(); g && g->enabled()) alpha *= g->alpha;
    return alpha;
}

void Collect(const UiSystem* ui, const GameObject& o, std::vector<Button*>& out) {
    // An inactive object ends the walk for its whole subtree, but a button that merely fails the
    // check still has its children visited.
    if (!o.activeInHierarchy() || o.IsDestroyed()) return;
    if (auto* b = o.GetComponent<Button>(); b && CheckFinger(ui, *b).reachable()) out.push_back(b);
    for (const Transform* child : o.transform().children()) Collect(ui, child->gameObject(), out);
}

std::string Number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(v));
    return buf;
}

}  // namespace

std::string PathOf(const GameObject& o) {
    std::string path = o.name();
    // Built from the object upwards, ending with the nearest canvas above, as in
    // "Canvas/Panel/Play". The object itself is not tested, so the path of a nested canvas runs on
    // to the canvas enclosing it.
    for (const Transform* t = o.transform().parent(); t; t = t->parent()) {
        path = t->gameObject().name() + "/" + path;
        if (t->gameObject().GetComponent<Canvas>()) break;
    }
    return path;
}

std::string FingerCheck::Describe() const {
    switch (reach) {
        case Reach::Reachable:
            return "reachable";
        case Reach::Inactive:
            return "inactive";
        case Reach::Hidden:
            return "hidden (faded to nothing)";
        case Reach::OffScreen:
            return "off the screen at (" + Number(centre.x) + ", " + Number(centre.y) + ")";
        case Reach::Covered:
            return cover ? "covered at its centre by '" + PathOf(*cover) + "'"
                         : "not under the finger: nothing at its centre takes a touch";
    }
    return "unknown";
}

FingerCheck CheckFinger(const UiSystem* ui, const Button& button) {
    FingerCheck r;
    const GameObject& o = button.gameObject();
    const Canvas* canvas = CanvasOf(o);
    auto* rt = o.GetComponent<RectTransform>();
    if (!ui || !ui->isActiveAndEnabled() || !button.isActiveAndEnabled() || o.IsDestroyed() || !rt || !canvas ||
        !canvas->isActiveAndEnabled())
        return r;
    r.centre = ui->ToScreen(*rt).Center();
    if (DrawnAlpha(o) < kHiddenAlpha) {
        r.reach = Reach::Hidden;
        return r;
    }
    const UiScale& s = ui->Scale();
    Vec2 ref = s.ToReference(r.centre);
    // Comparisons with NaN are all false, so a broken layout would slip through the range tests
    // without the isfinite ones. The right and bottom edges are exclusive: on an output 1080 wide,
    // x = 1080 is off the screen. The cutout is compared in reference units, hence `ref`.
    if (!std::isfinite(r.centre.x) || !std::isfinite(r.centre.y) || r.centre.x < 0 || r.centre.y < 0 ||
        r.centre.x >= static_cast<float>(s.outputWidth) || r.centre.y >= static_cast<float>(s.outputHeight) ||
        ref.y < Screen::topCutout()) {
        r.reach = Reach::OffScreen;
        return r;
    }
    const GameObject* hit = UiSystem::HandlerObject(ui->Raycast(r.centre));
    // HandlerObject climbs from the topmost graphic to the nearest object with an enabled handler,
    // so a label lying on the button still counts as the button.
    if (hit != &o) {
        r.reach = Reach::Covered;
        // Name what lies on top, even when it handles no touch itself.
        const Graphic* g = ui->Raycast(r.centre);
        r.cover = hit ? hit : (g ? &g->gameObject() : nullptr);
        return r;
    }
    r.reach = Reach::Reachable;
    return r;
}

std::vector<Button*> ReachableButtons(const UiSystem* ui, const GameObject& root) {
    std::vector<Button*> out;
    Collect(ui, root, out);
    return out;
}

std::vector<Button*> ReachableButtons(const UiSystem* ui) {
    std::vector<Button*> out;
    if (!ui) return out;
    for (Canvas* c : ui->CanvasesInOrder()) {
        // A nested canvas is listed on its own turn.
        std::vector<Button*> mine = ReachableButtons(ui, c->gameObject());
        // The walk from an outer canvas goes down into nested ones as well; keeping only buttons
        // whose nearest canvas is `c` stops them from being listed twice.
        for (Button* b : mine)
            if (CanvasOf(b->gameObject()) == c) out.push_back(b);
    }
    return out;
}

}  // namespace engine::ui
