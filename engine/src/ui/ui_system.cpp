#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer_handler.h"
#include "engine/renderer.h"
#include "engine/screen.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

struct UiSystem::Shared {
    GameObject* press = nullptr;
    Vec2 pressPosition{};
};

namespace {

struct WalkState {
    float alpha = 1;
    Color tint{1, 1, 1, 1};
    bool blocksRaycasts = true;
};

Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

WalkState Apply(const GameObject& o, WalkState st) {
    if (auto* g = o.GetComponent<CanvasGroup>(); g && g->enabled()) {
        st.alpha *= g->alpha;
        st.blocksRaycasts = st.blocksRaycasts && g->blocksRaycasts;
    }
    if (auto* b = o.GetComponent<Button>(); b && b->enabled()) st.tint = Mul(st.tint, b->CurrentTint());
    return st;
}

/// What the groups above a canvas's own object pass down to it.
WalkState Inherited(const GameObject& canvasObject) {
    WalkState st;
    for (Transform* t = canvasObject.transform().parent(); t; t = t->parent()) {
        if (auto* g = t->gameObject().GetComponent<CanvasGroup>(); g && g->enabled()) {
            st.alpha *= g->alpha;
            st.blocksRaycasts = st.blocksRaycasts && g->blocksRaycasts;
        }
    }
    return st;
}

/// Depth first in drawing order: an object's graphics, then its children.
/// Nested canvases are left to their own turn.
template <class Fn>
void Walk(const GameObject& o, WalkState st, bool isRoot, Fn& fn) {
    if (!o.activeSelf() || o.IsDestroyed()) return;
    if (!isRoot && o.GetComponent<Canvas>()) return;
    st = Apply(o, st);
    for (const auto& c : o.components()) {
        auto* g = dynamic_cast<Graphic*>(c.get());
        if (g && g->enabled()) fn(*g, st);
    }
    for (Transform* child : o.transform().children()) Walk(child->gameObject(), st, false, fn);
}

void Send(GameObject* o, const PointerEventData& e, void (PointerHandler::*method)(const PointerEventData&)) {
    if (!o || o->IsDestroyed()) return;
    std::vector<PointerHandler*> handlers;
    for (const auto& c : o->components())
        if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && c->enabled()) handlers.push_back(h);
    for (PointerHandler* h : handlers) (h->*method)(e);
}

UiSystem* g_current = nullptr;

}  // namespace

UiSystem::UiSystem() : shared_(std::make_shared<Shared>()) {}

UiSystem::~UiSystem() {
    Input::Unregister(this);
    if (g_current == this) g_current = nullptr;
}

UiSystem* UiSystem::Current() {
    if (g_current && g_current->isActiveAndEnabled()) return g_current;
    World* w = World::Current();
    return w ? w->FindObjectOfType<UiSystem>() : nullptr;
}

void UiSystem::Awake() {
    std::weak_ptr<Shared> weak = shared_;
    // A held object destroyed mid-press must not be called at the release.
    gameObject().world().AddDestroyHook([weak](GameObject& o) {
        if (auto s = weak.lock(); s && s->press == &o) s->press = nullptr;
    });
}

void UiSystem::OnEnable() {
    Input::Register(this);
    g_current = this;
}

void UiSystem::OnDisable() {
    Input::Unregister(this);
    shared_->press = nullptr;
    if (g_current == this) g_current = nullptr;
}

std::vector<Canvas*> UiSystem::CanvasesInOrder() const {
    std::vector<Canvas*> out;
    for (const auto& o : gameObject().world().objects()) {
        if (o->IsDestroyed() || !o->activeInHierarchy()) continue;
        if (auto* c = o->GetComponent<Canvas>(); c && c->enabled()) out.push_back(c);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

UiScale UiSystem::Scale() const { return Screen::Mapping(); }

Rect UiSystem::ToScreen(const RectTransform& rt) const { return Scale().ToScreen(rt.ReferenceRect()); }

Vec2 UiSystem::ToLayout(Vec2 outputPx) { return Screen::Mapping().ToReference(outputPx); }

void UiSystem::RenderUi(Renderer& renderer) {
    Screen::SetOutputSize(renderer.Width(), renderer.Height());
    const UiScale scale = Screen::Mapping();
    auto draw = [&](const Graphic& g, const WalkState& st) {
        DrawContext ctx{&scale, st.alpha, st.tint};
        if (ctx.alpha > 0.001f) g.Draw(renderer, ctx);
    };
    for (Canvas* c : CanvasesInOrder()) Walk(c->gameObject(), Inherited(c->gameObject()), true, draw);
}

Graphic* UiSystem::Raycast(Vec2 screenPx) const {
    Vec2 ref = Scale().ToReference(screenPx);
    auto canvases = CanvasesInOrder();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Graphic* hit = nullptr;
        auto test = [&](Graphic& g, const WalkState& st) {
            if (st.blocksRaycasts && g.raycastTarget && g.ReferenceRect().Contains(ref)) hit = &g;
        };
        Walk((*it)->gameObject(), Inherited((*it)->gameObject()), true, test);
        if (hit) return hit;
    }
    return nullptr;
}

GameObject* UiSystem::HandlerObject(const Graphic* hit) {
    if (!hit) return nullptr;
    for (Transform* t = &hit->transform(); t; t = t->parent()) {
        GameObject& o = t->gameObject();
        for (const auto& c : o.components())
            if (c->enabled() && dynamic_cast<PointerHandler*>(c.get())) return &o;
        if (o.GetComponent<Canvas>()) break;
    }
    return nullptr;
}

bool UiSystem::HitTest(Vec2 screenPx) const { return Raycast(screenPx) != nullptr; }

void UiSystem::OnPointerDown(Vec2 screenPx) {
    shared_->press = HandlerObject(Raycast(screenPx));
    shared_->pressPosition = screenPx;
    Send(shared_->press, {screenPx, screenPx}, &PointerHandler::OnPointerDown);
}

void UiSystem::OnPointerMove(Vec2 screenPx) {
    Send(shared_->press, {screenPx, shared_->pressPosition}, &PointerHandler::OnPointerMove);
}

void UiSystem::OnPointerUp(Vec2 screenPx) {
    GameObject* press = shared_->press;
    shared_->press = nullptr;
    PointerEventData e{screenPx, shared_->pressPosition};
    Send(press, e, &PointerHandler::OnPointerUp);
    // The up handlers may have destroyed it; the destroy hook only fires at
    // the end of the frame, so check the flag too.
    if (press && !press->IsDestroyed() && HandlerObject(Raycast(screenPx)) == press)
        Send(press, e, &PointerHandler::OnPointerClick);
}

}  // namespace engine::ui
