#pragma once
/// What a finger can press: the one rule that the script runner's `press`,
/// the bot and any tool that taps the interface share. A finger presses a
/// button by touching the centre of its rectangle; that works only when the
/// button is active, drawn (not faded to nothing), its centre lies on the
/// screen outside any cut-out, and the hit test at that point lands on the
/// button itself rather than on something laid over it.
///
/// Greyed-out buttons (not interactable) can still be touched: whether the
/// touch should do anything is the caller's question (`Button::IsInteractable`).

#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace engine::ui {

class Button;
class UiSystem;

enum class Reach {
    Reachable,
    /// The button's object, the component or its canvas is off.
    Inactive,
    /// Drawn with no opacity left (its groups fade it to nothing).
    Hidden,
    /// The centre lies outside the output or under the top cut-out.
    OffScreen,
    /// The hit test at the centre lands on something else, or on nothing.
    Covered,
};

struct FingerCheck {
    Reach reach = Reach::Inactive;
    /// The button's centre, output pixels.
    Vec2 centre{};
    /// For `Covered`: the object that takes the touch (null when nothing does).
    const GameObject* cover = nullptr;

    bool reachable() const { return reach == Reach::Reachable; }
    /// "reachable", "inactive", "hidden (...)", "off the screen at (x, y)",
    /// "covered at its centre by 'Home/Panel/Play'".
    std::string Describe() const;
};

/// Below this opacity a button counts as hidden.
inline constexpr float kHiddenAlpha = 0.01f;

/// Whether a finger on the button's centre would press it now, under the
/// interface's mapping of the last drawn frame. Without an interface nothing
/// is reachable.
FingerCheck CheckFinger(const UiSystem* ui, const Button& button);
/// Every button under `root` (itself included) that a finger reaches, in
/// tree order.
std::vector<Button*> ReachableButtons(const UiSystem* ui, const GameObject& root);
/// Every button of the interface's world that a finger reaches, in canvas
/// order, topmost canvas last.
std::vector<Button*> ReachableButtons(const UiSystem* ui);
/// The object's path from its canvas root down, names joined by '/'.
std::string PathOf(const GameObject& o);

}  // namespace engine::ui
