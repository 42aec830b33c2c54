/*
 * Sends game events to two sinks. The Firebase sink leaves its start-up work with the readiness
 * gate, and its TrackEvent methods ask that gate, not the sink's own success flag, before logging.
 * The publisher's sink passes events straight on without such a test.
 */
#include "game/services/firebase_analytics.h"

#include <nlohmann/json.hpp>

#include "game/persistence/utility.h"
#include "game/services/firebase_instance.h"
#include "platform/firebase.h"
#include "platform/publisher_kit.h"

namespace pellix {

using platform::firebase::Analytics;

void FirebaseAnalytics::Init(const std::vector<std::string>&) {
    mUDID = Utility::GetUDID();
    // Captures copies of the flag pointer and the identifier instead of `this`, so the callback
    // never touches the sink. The flag is set last: once this callback has made it true, the calls
    // above it have been made.
    FirebaseInstance::ChecAndTryInit([flag = initSuccess_, id = mUDID] {
        Analytics::SetUserId(id);
        Analytics::SetAnalyticsCollectionEnabled(true);
        Analytics::LogEvent(Analytics::kEventLogin);
        flag->store(true);
    });
}

void FirebaseAnalytics::TrackEvent(const std::string& eventName) {
    if (!FirebaseInstance::HasInstance()) return;
    Analytics::LogEvent(eventName);
}

void FirebaseAnalytics::TrackEvent(const std::string& eventName, const Parameters& parameters) {
    if (!FirebaseInstance::HasInstance()) return;
    std::vector<platform::firebase::Parameter> out;
    // Parameters that are not a JSON object leave the list empty, and the event still goes out
    // under its name.
    if (parameters.is_object()) {
        for (auto it = parameters.begin(); it != parameters.end(); ++it) {
            const auto& v = it.value();
            if (v.is_string()) out.push_back({it.key(), v.get<std::string>()});
            else if (v.is_number_integer()) out.push_back({it.key(), v.get<std::int64_t>()});
            else if (v.is_number()) out.push_back({it.key(), v.get<double>()});
            else out.push_back({it.key(), v.dump()});
        }
    }
    Analytics::LogEvent(eventName, out);
}

void VantorAnalytics::TrackEvent(const std::string& eventName) { platform::PublisherKit::LogEvent(eventName); }

void VantorAnalytics::TrackEvent(const std::string& eventName, const Parameters& parameters) {
    platform::PublisherKit::LogEvent(eventName, parameters);
}

}  // namespace pellix
