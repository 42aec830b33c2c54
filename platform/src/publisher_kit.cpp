/*
 * Forwards events to the event log while the kit is initialised. Events logged before Init or
 * after Reset are dropped, not queued. The flag is atomic, so threads can read it without a lock.
 */
#include "platform/publisher_kit.h"

#include <atomic>
#include <nlohmann/json.hpp>

#include "platform/event_log.h"

namespace platform {
namespace {
std::atomic<bool> g_kitInitialized{false};
}

void PublisherKit::Init() { g_kitInitialized = true; }
bool PublisherKit::IsInitialized() { return g_kitInitialized; }
void PublisherKit::LogEvent(const std::string& name) { LogEvent(name, nlohmann::json::object()); }
void PublisherKit::LogEvent(const std::string& name, const nlohmann::json& parameters) {
    if (g_kitInitialized) EventLog::Append("vantor", name, parameters);
}
void PublisherKit::Reset() { g_kitInitialized = false; }

}  // namespace platform
