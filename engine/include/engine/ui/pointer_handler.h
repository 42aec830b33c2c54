#pragma once
/// Pointer events of the user interface. The `UiSystem` sends them to the
/// object under the finger: the topmost raycast-target graphic, or the nearest
/// of its ancestors (within its canvas) that holds a handler. That object
/// keeps the finger until it goes up; it gets a click when the finger goes up
/// over it again.

#include <functional>

#include "engine/math.h"
#include "engine/object.h"

namespace engine::ui {

struct PointerEventData {
    /// Output pixels, y down.
    Vec2 position;
    /// Where the finger went down, output pixels.
    Vec2 pressPosition;
};

/// Mix into a component to receive pointer events on its object.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(const PointerEventData& /*e*/) {}
    virtual void OnPointerMove(const PointerEventData& /*e*/) {}
    virtual void OnPointerUp(const PointerEventData& /*e*/) {}
    virtual void OnPointerClick(const PointerEventData& /*e*/) {}
};

/// Pointer events to plain callables (touch areas, tap sounds). Ignores the
/// interactable state of groups, like its kind in common toolkits.
class EventTrigger : public Component, public PointerHandler {
public:
    std::function<void(const PointerEventData&)> onPointerDown, onPointerMove, onPointerUp,
        onPointerClick;

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerMove(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnPointerClick(const PointerEventData& e) override;
};

}  // namespace engine::ui
