/*
 * The interface between `TrackingManager` and the places events go. The manager owns its sinks
 * through this type, calls `Init` on each right after adding it, then passes on events and pause
 * changes.
 */
#pragma once
/// An analytics sink: where `TrackingManager` sends every event.

#include <string>
#include <vector>

#include "game/core/services.h"

namespace pellix {

class IAnalytic {
public:
    using Parameters = Services::EventParams;
    // Virtual because sinks are deleted through pointers to this base.
    virtual ~IAnalytic() = default;

    virtual bool InitSuccess() const = 0;
    virtual void SetInitSuccess(bool value) = 0;
    virtual void Init(const std::vector<std::string>& args) = 0;
    virtual void TrackEvent(const std::string& eventName) = 0;
    virtual void TrackEvent(const std::string& eventName, const Parameters& parameters) = 0;
    virtual void ApplicationOnPause(bool Paused) = 0;
};

}  // namespace pellix
