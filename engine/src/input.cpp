/*
 * Keeps pointer and key state for the whole process and routes pointer phases to registered
 * targets. A press captures one target, chosen by hit test and order; later moves and the release
 * go to it wherever the pointer is. The observer hears each event before the state changes. Keys
 * gather until EndFrame, so GetKeyDown has to be asked before that.
 */
#include "engine/input.h"

#include <algorithm>

namespace engine {
namespace {
// Reset replaces this struct whole, registered targets included; g_observer lies outside it and
// survives.
struct State {
    std::vector<PointerTarget*> targets;
    PointerTarget* captured = nullptr;
    Vec2 position{};
    bool pressed = false;
    std::vector<std::string> keys;
    bool multiTouch = true;
};
State g;
InputObserver* g_observer = nullptr;
}  // namespace

void Input::SetObserver(InputObserver* observer) { g_observer = observer; }

void Input::Register(PointerTarget* target) {
    if (std::find(g.targets.begin(), g.targets.end(), target) == g.targets.end())
        g.targets.push_back(target);
}

void Input::Unregister(PointerTarget* target) {
    std::erase(g.targets, target);
    // Keeps a later move or release from reaching a target that has left.
    if (g.captured == target) g.captured = nullptr;
}

void Input::Feed(PointerPhase phase, Vec2 p) {
    switch (phase) {
        case PointerPhase::Down: PointerDown(p); break;
        case PointerPhase::Move: PointerMove(p); break;
        case PointerPhase::Up:
            // PointerUp takes no position, so a release at (12, 10) after a last point of (10, 10)
            // is first delivered as a move to (12, 10).
            if (p.x != g.position.x || p.y != g.position.y) PointerMove(p);
            PointerUp();
            break;
    }
}

void Input::PointerDown(Vec2 p) {
    if (g_observer) g_observer->OnPointerDown(p);
    g.position = p;
    g.pressed = true;
    PointerTarget* best = nullptr;
    for (PointerTarget* t : g.targets) {
        if (!t->HitTest(p)) continue;
        // On equal order the later registration wins: orders 1, 5, 5 pick the third.
        if (!best || t->PointerOrder() >= best->PointerOrder()) best = t;
    }
    g.captured = best;
    if (best) best->OnPointerDown(p);
}

void Input::PointerMove(Vec2 p) {
    if (g_observer) g_observer->OnPointerMove(p);
    g.position = p;
    if (g.pressed && g.captured) g.captured->OnPointerMove(p);
}

void Input::PointerUp() {
    if (g_observer) g_observer->OnPointerUp();
    // An up without a down reaches nobody: no finger was on anything.
    PointerTarget* t = g.pressed ? g.captured : nullptr;
    // Cleared before the handler runs, so a press fed from inside OnPointerUp is not wiped
    // afterwards.
    g.pressed = false;
    g.captured = nullptr;
    if (t) t->OnPointerUp(g.position);
}

void Input::KeyDown(std::string_view key) {
    if (g_observer) g_observer->OnKeyDown(key);
    g.keys.emplace_back(key);
}

Vec2 Input::mousePosition() { return g.position; }
bool Input::pointerPressed() { return g.pressed; }

bool Input::GetKeyDown(std::string_view key) {
    return std::find(g.keys.begin(), g.keys.end(), key) != g.keys.end();
}

void Input::EndFrame() { g.keys.clear(); }

bool Input::multiTouchEnabled() { return g.multiTouch; }
void Input::SetMultiTouchEnabled(bool enabled) { g.multiTouch = enabled; }

void Input::Reset() { g = State{}; }

}  // namespace engine
