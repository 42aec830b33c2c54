#include "platform/publisher_kit.h"

#include <atomic>
#include <nlohmann/json.hpp>

#include "platform/event_log.h"

namespace platform {
namespace {
std::atomic<bool> g_initialized{false};
}

void PublisherKit::Init() { g_initialized = true; }
bool PublisherKit::IsInitialized() { return g_initialized; }
void PublisherKit::LogEvent(const std::string& name) { LogEvent(name, nlohmann::json::object()); }
void PublisherKit::LogEvent(const std::string& name, const nlohmann::json& parameters) {
    if (g_initialized) EventLog::Append("vantor", name, parameters);
}
void PublisherKit::Reset() { g_initialized = false; }

}  // namespace platform
