/*
 * Serves dependency checks, analytics and messaging from variables held in this process. Analytics
 * events are written to EventLog under the sink "firebase", while the dependency status, the token
 * and incoming messages are set or delivered by calls made from within the program. Analytics and
 * messaging each have their own mutex, which is released before an event is written or a listener
 * runs. The Reset methods put the shared state back to its starting values.
 */
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/event_log.h"
#include "platform/firebase.h"
#include "platform/tasks.h"

namespace platform::firebase {

namespace {
std::atomic<DependencyStatus> g_status{DependencyStatus::Available};
std::mutex g_holdMutex;
std::condition_variable g_holdChanged;
bool g_held = false;

// Read in both directions, by ToString and ParseDependencyStatus, so a new status needs just one
// entry here.
constexpr std::pair<DependencyStatus, const char*> kStatusNames[] = {
    {DependencyStatus::Available, "Available"},
    {DependencyStatus::UnavailableDisabled, "UnavailableDisabled"},
    {DependencyStatus::UnavailableMissing, "UnavailableMissing"},
    {DependencyStatus::UnavailableUpdating, "UnavailableUpdating"},
    {DependencyStatus::UnavailableOther, "UnavailableOther"},
};

std::mutex g_analyticsMutex;
bool g_collection = false;
std::string g_userId;

std::mutex g_messagingMutex;
std::string g_token = "desktop-token";
std::vector<std::function<void(const TokenReceivedEventArgs&)>> g_tokenListeners;
std::vector<std::function<void(const MessageReceivedEventArgs&)>> g_messageListeners;
}  // namespace

const char* ToString(DependencyStatus status) {
    for (const auto& [s, name] : kStatusNames)
        if (s == status) return name;
    // Reached for a value that has no entry in the table.
    return "UnavailableOther";
}

std::optional<DependencyStatus> ParseDependencyStatus(const std::string& name) {
    for (const auto& [s, n] : kStatusNames)
        if (name == n) return s;
    return std::nullopt;
}

void FirebaseApp::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
    Tasks::Run([done = std::move(done)] {
        {
            std::unique_lock lock(g_holdMutex);
            // The check waits here for as long as HoldChecks(true) is in force. The status is read
            // afterwards, so one set during the hold is the one reported.
            g_holdChanged.wait(lock, [] { return !g_held; });
        }
        // Called with the hold mutex released, so the callback may itself call HoldChecks.
        done(g_status.load());
    });
}

FirebaseApp* FirebaseApp::DefaultInstance() {
    static FirebaseApp app;
    return &app;
}

void FirebaseApp::SetDependencyStatus(DependencyStatus status) { g_status = status; }

void FirebaseApp::HoldChecks(bool held) {
    {
        std::lock_guard lock(g_holdMutex);
        // Changed under the mutex so that a check that has just tested g_held, but is not yet
        // asleep, cannot miss the notification.
        g_held = held;
    }
    g_holdChanged.notify_all();
}

void FirebaseApp::Reset() {
    HoldChecks(false);
    g_status = DependencyStatus::Available;
}

// ---- Analytics ---------------------------------------------------------------

void Analytics::SetUserId(const std::string& id) {
    std::lock_guard lock(g_analyticsMutex);
    g_userId = id;
}

void Analytics::SetAnalyticsCollectionEnabled(bool enabled) {
    std::lock_guard lock(g_analyticsMutex);
    g_collection = enabled;
}

void Analytics::LogEvent(const std::string& name) { LogEvent(name, {}); }

void Analytics::LogEvent(const std::string& name, const std::vector<Parameter>& parameters) {
    {
        std::lock_guard lock(g_analyticsMutex);
        // Collection starts off, so events logged before it is enabled are dropped, not kept for
        // later.
        if (!g_collection) return;
    }
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    // Two parameters with the same name share one key, and the later value stays.
    for (const Parameter& p : parameters)
        std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
    // Dumping and parsing again turns the ordered JSON type into the plain one that Append takes.
    EventLog::Append("firebase", name, nlohmann::json::parse(params.dump()));
}

std::string Analytics::UserId() {
    std::lock_guard lock(g_analyticsMutex);
    return g_userId;
}

void Analytics::Reset() {
    std::lock_guard lock(g_analyticsMutex);
    g_collection = false;
    g_userId.clear();
}

// ---- Messaging ---------------------------------------------------------------

void Messaging::SubscribeTokenReceived(std::function<void(const TokenReceivedEventArgs&)> listener) {
    TokenReceivedEventArgs args;
    {
        // Storing the listener and reading the token under one lock means that no SetToken can
        // fall between the two.
        std::lock_guard lock(g_messagingMutex);
        g_tokenListeners.push_back(listener);
        args.Token = g_token;
    }
    // A new listener hears the current token at once, on the subscribing thread and with the mutex
    // released.
    listener(args);
}

void Messaging::SubscribeMessageReceived(std::function<void(const MessageReceivedEventArgs&)> listener) {
    std::lock_guard lock(g_messagingMutex);
    g_messageListeners.push_back(std::move(listener));
}

void Messaging::DeliverMessage(const MessageReceivedEventArgs& message) {
    std::vector<std::function<void(const MessageReceivedEventArgs&)>> listeners;
    {
        std::lock_guard lock(g_messagingMutex);
        // Calling a copy lets a listener subscribe another one without blocking on the mutex. One
        // added during delivery gets the next message, not this one.
        listeners = g_messageListeners;
    }
    for (auto& l : listeners) l(message);
}

void Messaging::SetToken(std::string token) {
    std::lock_guard lock(g_messagingMutex);
    g_token = std::move(token);
}

void Messaging::Reset() {
    std::lock_guard lock(g_messagingMutex);
    g_tokenListeners.clear();
    g_messageListeners.clear();
    g_token = "desktop-token";
}

}  // namespace platform::firebase
