#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer_handler.h"
#include "engine/renderer.h"
#include "engine/screen.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

namespace {

struct WalkState {
    float alpha = 1;
    Color tint{1, 1, 1, 1};
    bool blocksRaycasts = true;
};

/// A canvas's tree flattened in drawing order: its objects depth first, each
/// with the group and button that shape what it passes down, and its
/// graphics in the order they draw. Alphas, tints and switches are read at
/// use, so a list stands until the structure of its canvas's own tree
/// changes: cubes coming and going elsewhere leave it as it is.
struct DrawList {
    struct Node {
        const GameObject* object;
        std::int32_t parent;  // index of the enclosing node, -1 for the canvas's own
        const CanvasGroup* group;
        const Button* button;
    };
    struct Item {
        Graphic* graphic;
        std::int32_t node;
    };
    Canvas* canvas = nullptr;
    bool built = false;
    std::uint64_t builtAt = 0;  // the canvas tree's version it was built at
    std::vector<Node> nodes;
    std::vector<Item> items;
};

}  // namespace

struct UiSystem::Shared {
    GameObject* press = nullptr;
    Vec2 pressPosition{};

    // Every canvas of the world in creation order, with its draw list, as the
    // world stood at `listedAt`. Hit tests run for every pointer event and
    // finger check; walking every object of the world for them cost more
    // than the rest of a frame.
    const World* world = nullptr;
    std::uint64_t listedAt = ~0ull;
    std::vector<DrawList> lists;
    std::uint64_t builds = 0;
    // Reused each call; drawing and hit testing have their own, so a hit test
    // made while a graphic draws leaves the drawing's alone.
    struct Scratch {
        std::vector<DrawList*> order;   // enabled lists, drawing order
        std::vector<WalkState> states;  // one per node of a list
    };
    Scratch drawing, hitting;

    void Refresh(const World& w);
    DrawList& Built(DrawList& list);
    const std::vector<DrawList*>& InOrder(const World& w, Scratch& scratch);
};

namespace {

Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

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

WalkState Apply(const DrawList::Node& n, WalkState st) {
    if (n.group && n.group->enabled()) {
        st.alpha *= n.group->alpha;
        st.blocksRaycasts = st.blocksRaycasts && n.group->blocksRaycasts;
    }
    if (n.button && n.button->enabled()) st.tint = Mul(st.tint, n.button->CurrentTint());
    return st;
}

/// Depth first in drawing order: an object's graphics, then its children.
/// Nested canvases are left to their own turn.
void Flatten(const GameObject& o, std::int32_t parent, bool isRoot, DrawList& list) {
    if (!o.activeSelf() || o.IsDestroyed()) return;
    if (!isRoot && o.GetComponent<Canvas>()) return;
    const auto self = static_cast<std::int32_t>(list.nodes.size());
    list.nodes.push_back({&o, parent, o.GetComponent<CanvasGroup>(), o.GetComponent<Button>()});
    for (const auto& c : o.components())
        if (auto* g = dynamic_cast<Graphic*>(c.get())) list.items.push_back({g, self});
    for (Transform* child : o.transform().children()) Flatten(child->gameObject(), self, false, list);
}

/// Calls `fn(graphic, state)` for every enabled graphic of the list in
/// drawing order, with what the groups and buttons above pass down to it.
template <class Fn>
void Walk(const DrawList& list, std::vector<WalkState>& states, Fn&& fn) {
    if (list.nodes.empty()) return;
    states.resize(list.nodes.size());
    for (std::size_t i = 0; i < list.nodes.size(); ++i) {
        const DrawList::Node& n = list.nodes[i];
        states[i] = Apply(n, n.parent < 0 ? Inherited(*n.object) : states[static_cast<std::size_t>(n.parent)]);
    }
    for (const DrawList::Item& item : list.items)
        if (item.graphic->enabled()) fn(*item.graphic, states[static_cast<std::size_t>(item.node)]);
}

void Send(GameObject* o, const PointerEventData& e, void (PointerHandler::*method)(const PointerEventData&)) {
    if (!o || o->IsDestroyed()) return;
    // Listed before any is called, since a handler may add components. An
    // object has a handler or two: they fit here, and a touch (every shot's
    // down and up) allocates nothing; more spill into a vector, in order.
    constexpr std::size_t kInline = 8;
    PointerHandler* first[kInline];
    std::size_t n = 0;
    std::vector<PointerHandler*> rest;
    for (const auto& c : o->components())
        if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && c->enabled()) {
            if (n < kInline)
                first[n++] = h;
            else
                rest.push_back(h);
        }
    for (std::size_t i = 0; i < n; ++i) (first[i]->*method)(e);
    for (PointerHandler* h : rest) (h->*method)(e);
}

UiSystem* g_current = nullptr;

std::unordered_map<const World*, std::vector<Canvas*>>& CanvasRegistry() {
    static std::unordered_map<const World*, std::vector<Canvas*>> registry;
    return registry;
}

}  // namespace

const std::vector<Canvas*>& Canvas::InWorld(const World& world) {
    static const std::vector<Canvas*> none;
    auto& registry = CanvasRegistry();
    auto it = registry.find(&world);
    return it == registry.end() ? none : it->second;
}

void Canvas::Awake() {
    std::vector<Canvas*>& list = CanvasRegistry()[&gameObject().world()];
    const std::uint64_t at = gameObject().creationIndex();
    list.insert(std::upper_bound(list.begin(), list.end(), at,
                                 [](std::uint64_t i, const Canvas* c) { return i < c->gameObject().creationIndex(); }),
                this);
}

void Canvas::OnDestroy() {
    auto& registry = CanvasRegistry();
    auto it = registry.find(&gameObject().world());
    if (it == registry.end()) return;
    std::erase(it->second, this);
    if (it->second.empty()) registry.erase(it);
}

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

void UiSystem::Shared::Refresh(const World& w) {
    if (world == &w && listedAt == w.structureVersion()) return;
    world = &w;
    listedAt = w.structureVersion();
    std::size_t n = 0;
    for (Canvas* c : Canvas::InWorld(w)) {
        const GameObject& o = c->gameObject();
        // An object's first canvas is the one that counts.
        if (o.IsDestroyed() || o.GetComponent<Canvas>() != c) continue;
        if (n == lists.size()) lists.emplace_back();
        DrawList& list = lists[n++];
        if (list.canvas != c) list.built = false;
        list.canvas = c;
    }
    lists.resize(n);
}

DrawList& UiSystem::Shared::Built(DrawList& list) {
    // A canvas whose address was reused, or that moved to another tree,
    // finds a version its list was never built at.
    const std::uint64_t at = list.canvas->gameObject().treeVersion();
    if (!list.built || list.builtAt != at) {
        list.built = true;
        list.builtAt = at;
        ++builds;
        list.nodes.clear();
        list.items.clear();
        Flatten(list.canvas->gameObject(), -1, true, list);
    }
    return list;
}

const std::vector<DrawList*>& UiSystem::Shared::InOrder(const World& w, Scratch& scratch) {
    Refresh(w);
    std::vector<DrawList*>& order = scratch.order;
    order.clear();
    for (DrawList& list : lists) {
        const Canvas* c = list.canvas;
        if (c->enabled() && c->gameObject().activeInHierarchy()) order.push_back(&list);
    }
    // Orders are plain fields, free to change between frames: sorted each
    // time, by insertion (stable, and unlike std::stable_sort it needs no
    // buffer from the heap; there are a few dozen canvases at most).
    for (std::size_t i = 1; i < order.size(); ++i)
        for (std::size_t j = i; j > 0 && order[j - 1]->canvas->sortingOrder > order[j]->canvas->sortingOrder; --j)
            std::swap(order[j - 1], order[j]);
    return order;
}

std::uint64_t UiSystem::ListBuilds() const { return shared_->builds; }

std::vector<Canvas*> UiSystem::CanvasesInOrder() const {
    std::vector<Canvas*> out;
    for (DrawList* list : shared_->InOrder(gameObject().world(), shared_->hitting)) out.push_back(list->canvas);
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
    Shared& sh = *shared_;
    for (DrawList* list : sh.InOrder(gameObject().world(), sh.drawing)) Walk(sh.Built(*list), sh.drawing.states, draw);
}

Graphic* UiSystem::Raycast(Vec2 screenPx) const {
    Vec2 ref = Scale().ToReference(screenPx);
    Shared& sh = *shared_;
    const std::vector<DrawList*>& order = sh.InOrder(gameObject().world(), sh.hitting);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Graphic* hit = nullptr;
        auto test = [&](Graphic& g, const WalkState& st) {
            if (st.blocksRaycasts && g.raycastTarget && g.ReferenceRect().Contains(ref)) hit = &g;
        };
        Walk(sh.Built(**it), sh.hitting.states, test);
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
