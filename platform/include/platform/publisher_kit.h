#pragma once
/// A stand-in for the publisher's analytics kit: once initialised it appends
/// every event it is given, with its parameters as they came, to the event
/// log (sink "vantor"). Before `Init` it drops them. Any thread.

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace platform {

class PublisherKit {
public:
    static void Init();
    static bool IsInitialized();
    static void LogEvent(const std::string& name);
    static void LogEvent(const std::string& name, const nlohmann::json& parameters);
    static void Reset();
};

}  // namespace platform
