/*
 * Answers which buttons a finger can press, by combining the screen lookup of StateManager with
 * the engine's reach check. One path lists the reachable buttons of the top screen; the other
 * finds a named screen, gathers its buttons bound to a handler and picks one, with a reason when
 * none can be pressed.
 */
#include "game/screens/finger.h"

#include "engine/ui/ui_system.h"
#include "game/screens/game_state.h"
#include "game/screens/state_manager.h"

namespace pellix {

namespace {

// A full-screen state wins over a pop-up of the same name; null when neither exists.
GameState* ScreenNamed(const std::string& name) {
    StateManager* sm = StateManager::instance();
    if (!sm) return nullptr;
    GameState* s = sm->FindStateByName(name);
    return s ? s : sm->FindPopupByName(name);
}

// Walks depth first, a parent before its children, so the first entry in out is the first in tree
// order. A destroyed object is skipped with its whole subtree.
void BoundButtons(const engine::GameObject& o, const std::string& handler, std::vector<engine::ui::Button*>& out) {
    if (o.IsDestroyed()) return;
    if (auto* b = o.GetComponent<engine::ui::Button>(); b && b->handlerName == handler) out.push_back(b);
    for (const engine::Transform* child : o.transform().children()) BoundButtons(child->gameObject(), handler, out);
}

}  // namespace

GameState* TopScreen() {
    StateManager* sm = StateManager::instance();
    if (!sm) return nullptr;
    // The last entry is taken as the topmost pop-up.
    if (!sm->ShowingPopups().empty()) return sm->ShowingPopups().back();
    return sm->FindStateByName(sm->CurrentStateName());
}

std::vector<engine::ui::Button*> ReachableButtonsOnTop() {
    GameState* top = TopScreen();
    if (!top) return {};
    return engine::ui::ReachableButtons(engine::ui::UiSystem::Current(), top->gameObject());
}

ButtonReach FindForFinger(const std::string& screen, const std::string& handler) {
    ButtonReach r;
    const std::string what = "press " + screen + " " + handler + ": ";
    GameState* s = ScreenNamed(screen);
    if (!s) {
        r.why = what + "the screen is not in the scene";
        return r;
    }
    std::vector<engine::ui::Button*> bound;
    BoundButtons(s->gameObject(), handler, bound);
    if (bound.empty()) {
        r.why = what + "the screen has no button bound to it";
        return r;
    }
    const engine::ui::UiSystem* ui = engine::ui::UiSystem::Current();
    for (engine::ui::Button* b : bound) {
        engine::ui::FingerCheck c = engine::ui::CheckFinger(ui, *b);
        if (c.reachable()) return {b, c, {}};
    }
    // The list is not empty here, and none of its buttons was reachable, so the first one is
    // checked again to word the reason.
    r.button = bound.front();
    r.check = engine::ui::CheckFinger(ui, *r.button);
    r.why = what + "the button is " + r.check.Describe();
    return r;
}

}  // namespace pellix
