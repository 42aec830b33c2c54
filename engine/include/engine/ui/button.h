#pragma once
/// A button: clicks when a finger goes down and up on it while it is
/// interactable. Its state tints everything drawn under its object: darker
/// while held, greyed and faded while it cannot be used.

#include <functional>
#include <string>

#include "engine/ui/pointer_handler.h"

namespace engine::ui {

class Button : public Component, public PointerHandler {
public:
    /// The button's own switch; see IsInteractable for the whole rule.
    bool interactable = true;
    std::function<void()> onClick;
    /// The name of the screen handler the click is bound to (for example
    /// "OnPlayClick"), so that scripts and tests can find the button.
    std::string handlerName;

    Color normalTint{1, 1, 1, 1};
    Color pressedTint{0.84f, 0.84f, 0.88f, 1};
    Color disabledTint{0.7f, 0.7f, 0.74f, 0.55f};

    /// Binds the click to a named handler.
    Button& Bind(std::string handler, std::function<void()> fn);
    /// Own switch on, and every enclosing canvas group interactable.
    bool IsInteractable() const;
    /// Held by the finger right now.
    bool IsPressed() const { return pressed_; }
    /// The tint for the current state.
    Color CurrentTint() const;

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnPointerClick(const PointerEventData& e) override;
    void OnDisable() override { pressed_ = false; }

private:
    bool pressed_ = false;
};

}  // namespace engine::ui
