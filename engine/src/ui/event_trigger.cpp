/*
 * Forwards each pointer event to its own optional callback.
 */
#include "engine/ui/pointer_handler.h"

namespace engine::ui {

namespace {
void Call(const std::function<void(const PointerEventData&)>& fn, const PointerEventData& e) {
    if (!fn) return;
    // A handler may replace the very slot it was called from; the copy keeps the running callable
    // alive until it returns.
    auto copy = fn;
    copy(e);
}
}  // namespace

void EventTrigger::OnPointerDown(const PointerEventData& e) { Call(onPointerDown, e); }
void EventTrigger::OnPointerMove(const PointerEventData& e) { Call(onPointerMove, e); }
void EventTrigger::OnPointerUp(const PointerEventData& e) { Call(onPointerUp, e); }
void EventTrigger::OnPointerClick(const PointerEventData& e) { Call(onPointerClick, e); }

}  // namespace engine::ui
