/*
 * Turns pointer events into a pressed state, a tint and a click call. Whether the button may act
 * is worked out afresh at each query, so switching off a group above takes effect at once.
 */
#include "engine/ui/button.h"

#include "engine/ui/canvas.h"

namespace engine::ui {

Button& Button::Bind(std::string handler, std::function<void()> fn) {
    handlerName = std::move(handler);
    onClick = std::move(fn);
    return *this;
}

bool Button::IsInteractable() const {
    if (!interactable) return false;
    // Starts at the button's own object, so a group beside it counts too; disabled groups are
    // passed over.
    for (const Transform* t = &transform(); t; t = t->parent())
        if (auto* g = t->gameObject().GetComponent<CanvasGroup>(); g && g->enabled() && !g->interactable)
            return false;
    return true;
}

Color Button::CurrentTint() const {
    if (!IsInteractable()) return disabledTint;
    return pressed_ ? pressedTint : normalTint;
}

void Button::OnPointerDown(const PointerEventData&) { pressed_ = IsInteractable(); }

void Button::OnPointerUp(const PointerEventData&) { pressed_ = false; }

void Button::OnPointerClick(const PointerEventData&) {
    if (!isActiveAndEnabled() || !IsInteractable() || !onClick) return;
    // The handler may rebind or destroy this button: run a copy.
    auto fn = onClick;
    fn();
}

}  // namespace engine::ui
