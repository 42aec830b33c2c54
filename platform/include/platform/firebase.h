#pragma once
/// A desktop stand-in for the Firebase services the game uses: the
/// dependency check, Analytics, Remote Config and Cloud Messaging. Work a
/// real SDK finishes on its own threads finishes here on a worker thread of
/// `platform::Tasks`, so callers see the same threading.
///
/// What it does on this machine:
///   - the dependency check answers the configured status (Available unless
///     set otherwise), optionally held back until a test releases it;
///   - Analytics appends the events it logs to the event log (sink "firebase")
///     once collection is enabled;
///   - Remote Config fetches from a JSON file or an http:// address, never
///     longer than the fetch timeout, and can be abandoned at any moment;
///     activated values are kept in
///     "remote-config.json" of the data folder and answer after a failed fetch;
///   - Messaging hands each token listener a token made from the device id.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace platform::firebase {

enum class DependencyStatus { Available, UnavailableDisabled, UnavailableMissing, UnavailableUpdating, UnavailableOther };
const char* ToString(DependencyStatus status);
/// The status of a name as `ToString` writes it; none for an unknown name.
std::optional<DependencyStatus> ParseDependencyStatus(const std::string& name);

class FirebaseApp {
public:
    /// Checks (and on a phone would repair) what Firebase needs; `done` runs on
    /// a worker thread with the outcome.
    static void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done);
    /// The default application, made on first use.
    static FirebaseApp* DefaultInstance();

    /// What later checks answer.
    static void SetDependencyStatus(DependencyStatus status);
    /// While held, checks wait before they answer (tests that act while one runs).
    static void HoldChecks(bool held);
    static void Reset();
};

/// One parameter of an Analytics event: a text, a 64-bit integer or a double.
struct Parameter {
    std::string name;
    std::variant<std::string, std::int64_t, double> value;
};

class Analytics {
public:
    static constexpr const char* kEventLogin = "login";
    static void SetUserId(const std::string& id);
    static void SetAnalyticsCollectionEnabled(bool enabled);
    static void LogEvent(const std::string& name);
    static void LogEvent(const std::string& name, const std::vector<Parameter>& parameters);
    static std::string UserId();
    static void Reset();
};

enum class FetchStatus { Success, Failure, Cancelled };

/// How a run's fetch of the remote configuration ended, as a recording keeps
/// it: a replay answers its fetch with this and reaches no source.
struct FetchRecord {
    enum class Outcome { None, Fetched, Failed };
    /// None: no fetch had answered (or none was made).
    Outcome outcome = Outcome::None;
    /// Fetched: the values, as a JSON object's text.
    std::string values;
    /// Failed: why.
    std::string error;
};

class RemoteConfig {
public:
    /// A file path or an http:// address; empty: no source (every fetch fails).
    static void SetSource(std::string source);
    /// Seconds after which a fetch still running counts as failed.
    static void SetFetchTimeout(std::chrono::milliseconds timeout);
    static void SetDefaults(const std::map<std::string, nlohmann::json>& defaults);
    /// Fetches on a worker thread; `done` runs there, exactly once, with the
    /// outcome. A cache expiration of zero always asks the source.
    static void FetchAsync(std::chrono::seconds cacheExpiration, std::function<void(FetchStatus)> done);
    /// Why a fetched value cannot be used ("" when it can).
    using Check = std::function<std::string(const std::string& key, const nlohmann::json& value)>;
    /// Makes the last fetched values the active ones (and keeps them for later
    /// runs). With a check, a fetched value it refuses keeps the value active
    /// before (or none, the default), and an answer in which it accepts no
    /// value activates nothing at all: a bad publish must not wipe the good
    /// values of every device. Each refusal goes to the log. False when
    /// nothing was activated.
    static bool Activate(const Check& check = {});
    /// Ends every fetch under way at once, as failed (the game is closing).
    static void AbandonFetches();
    /// The active value of `key`, else its default; none when neither exists.
    static std::optional<nlohmann::json> GetValue(const std::string& key);
    /// Why the last fetch failed ("" after a success).
    static std::string LastFetchError();
    /// How the last fetch that answered ended.
    static FetchRecord LastFetch();
    /// Set: every fetch answers with `record` at once, on the caller's thread,
    /// without reaching the source (a replay; `Outcome::None` never answers).
    static void AnswerFetchesWith(std::optional<FetchRecord> record);
    static constexpr const char* kActiveFile = "remote-config.json";
    static void Reset();
};

struct TokenReceivedEventArgs {
    std::string Token;
};
struct MessageReceivedEventArgs {
    std::string From;
    std::map<std::string, std::string> Data;
};

class Messaging {
public:
    /// A listener gets the registration token at once (on the subscriber's thread).
    static void SubscribeTokenReceived(std::function<void(const TokenReceivedEventArgs&)> listener);
    static void SubscribeMessageReceived(std::function<void(const MessageReceivedEventArgs&)> listener);
    /// Delivers a message to every listener (tests, or a tool that simulates a push).
    static void DeliverMessage(const MessageReceivedEventArgs& message);
    /// The token this device registers with.
    static void SetToken(std::string token);
    static void Reset();
};

}  // namespace platform::firebase
