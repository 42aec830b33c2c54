#pragma once
/// Pointer and key input. One pointer only (multi-touch is off): a touch and
/// the mouse are the same pointer. Pointer events go to the topmost target
/// under the pointer at touch-down, which then keeps the pointer until it goes
/// up, the way a finger is captured by what it first touched.

#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace engine {

class PointerTarget {
public:
    virtual ~PointerTarget() = default;
    /// Larger is nearer the player; ties go to the later registered target.
    virtual int PointerOrder() const = 0;
    /// Screen pixels, y down.
    virtual bool HitTest(Vec2 screenPx) const = 0;
    virtual void OnPointerDown(Vec2 /*screenPx*/) {}
    virtual void OnPointerMove(Vec2 /*screenPx*/) {}
    virtual void OnPointerUp(Vec2 /*screenPx*/) {}
};

/// Sees every pointer and key event fed to the game, in order, before it is
/// dispatched (a game recorder).
class InputObserver {
public:
    virtual ~InputObserver() = default;
    virtual void OnPointerDown(Vec2 /*screenPx*/) {}
    virtual void OnPointerMove(Vec2 /*screenPx*/) {}
    virtual void OnPointerUp() {}
    virtual void OnKeyDown(std::string_view /*key*/) {}
};

enum class PointerPhase { Down, Move, Up };

class Input {
public:
    /// At most one; null removes it. Not owned. `Reset` keeps it.
    static void SetObserver(InputObserver* observer);

    static void Register(PointerTarget* target);
    static void Unregister(PointerTarget* target);

    /// The one door for pointer input from the window and the script runner,
    /// at the start of a frame: a down, a move or an up at a screen position.
    /// An up away from the last position moves there first, so that the
    /// release is seen where it happened.
    static void Feed(PointerPhase phase, Vec2 screenPx);

    static void PointerDown(Vec2 screenPx);
    static void PointerMove(Vec2 screenPx);
    static void PointerUp();
    static void KeyDown(std::string_view key);

    /// The pointer position in screen pixels.
    static Vec2 mousePosition();
    static bool pointerPressed();
    /// True during the frame in which the key was pressed.
    static bool GetKeyDown(std::string_view key);
    /// Forgets this frame's key presses; the frame loop calls it at frame end.
    static void EndFrame();

    static bool multiTouchEnabled();
    static void SetMultiTouchEnabled(bool enabled);
    static void Reset();
};

}  // namespace engine
