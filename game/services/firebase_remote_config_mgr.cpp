/*
 * Keeps two intervals in seconds that remote config can override. Awake registers the current
 * values as defaults and starts a fetch; OnFetchCompleted activates what arrived, reads both
 * intervals and then raises `isFinish`. WholeSeconds holds the rule for a valid value and serves
 * both the check at activation and the later reading, so the two cannot disagree. The results are
 * atomics, so other threads can read them without a lock.
 */
#include "game/services/firebase_remote_config_mgr.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/log.h"
#include "game/core/services.h"
#include "platform/firebase.h"

namespace pellix {

using platform::firebase::FetchStatus;
using platform::firebase::RemoteConfig;

const std::string FirebaseRemoteConfigMgr::TIME_BETWEEN_2_INTERS_GAMEPLAY = "TimeBetween2IntersGameplay";
const std::string FirebaseRemoteConfigMgr::TIME_BETWEEN_2_INTERS_GENERAL = "TimeBetween2IntersGeneral";
std::atomic<float> FirebaseRemoteConfigMgr::timeBetween2IntersGameplay{
    static_cast<float>(Services::kDefaultTimeBetween2IntersGameplay)};
std::atomic<float> FirebaseRemoteConfigMgr::timeBetween2IntersGeneral{
    static_cast<float>(Services::kDefaultTimeBetween2IntersGeneral)};
std::atomic<bool> FirebaseRemoteConfigMgr::isFinish{false};

namespace {

/// A whole number of seconds in range, from a JSON number or its text.
std::optional<long long> WholeSeconds(const nlohmann::json& v) {
    long long n = 0;
    if (v.is_number_integer()) {
        // An unsigned value above LLONG_MAX does not fit the signed type and could turn negative
        // in the conversion, so it is refused first.
        if (v.is_number_unsigned() && v.get<unsigned long long>() > static_cast<unsigned long long>(LLONG_MAX))
            return std::nullopt;
        n = v.get<long long>();
    } else if (v.is_number_float()) {
        double d = v.get<double>();
        // 90.0 passes as 90, while 90.5 fails the floor test. The size limit keeps the cast below
        // within long long; casting a double outside that range, or a NaN, is undefined.
        if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 1e15) return std::nullopt;
        n = static_cast<long long>(d);
    } else if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        auto r = std::from_chars(s.data(), s.data() + s.size(), n);
        // The whole text must be used up: "90" gives 90, but "90s" stops at the letter and is
        // refused. Empty text, a leading space and a leading plus sign fail too.
        if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    } else {
        return std::nullopt;
    }
    // One range test for all three forms; both 0 and the maximum itself are accepted.
    if (n < 0 || n > FirebaseRemoteConfigMgr::kMaxIntervalSeconds) return std::nullopt;
    return n;
}

// Returns an empty string for an acceptable value and otherwise the reason against it, in the form
// Activate takes as its check.
std::string IntervalProblem(const std::string& key, const nlohmann::json& value) {
    if (key != FirebaseRemoteConfigMgr::TIME_BETWEEN_2_INTERS_GAMEPLAY &&
        key != FirebaseRemoteConfigMgr::TIME_BETWEEN_2_INTERS_GENERAL)
        return "not a key this game reads";
    if (WholeSeconds(value)) return "";
    return value.dump() + " is not a whole number of seconds from 0 to " +
           std::to_string(FirebaseRemoteConfigMgr::kMaxIntervalSeconds);
}

float ReadInterval(const std::string& key, float fallback) {
    std::optional<nlohmann::json> v = RemoteConfig::GetValue(key);
    // A missing value falls back silently; only a value that is present but unusable earns the
    // warning below.
    if (!v) return fallback;
    if (std::optional<long long> n = WholeSeconds(*v)) return static_cast<float>(*n);
    engine::Log::Warning("Remote value of " + key + " is not a whole number of seconds from 0 to " +
                         std::to_string(FirebaseRemoteConfigMgr::kMaxIntervalSeconds) + ": " + v->dump() +
                         "; the default " + std::to_string(static_cast<long long>(fallback)) + " stays");
    return fallback;
}

}  // namespace

void FirebaseRemoteConfigMgr::Awake() {
    RemoteConfig::SetDefaults({
        {TIME_BETWEEN_2_INTERS_GAMEPLAY, static_cast<double>(timeBetween2IntersGameplay.load())},
        {TIME_BETWEEN_2_INTERS_GENERAL, static_cast<double>(timeBetween2IntersGeneral.load())},
    });
    RemoteConfig::FetchAsync(std::chrono::seconds(0),
                             [](FetchStatus status) { OnFetchCompleted(status == FetchStatus::Success); });
}

void FirebaseRemoteConfigMgr::OnFetchCompleted(bool succeeded) {
    if (!succeeded) {
        engine::Log::Warning("Load Config Failed.");
        std::string why = RemoteConfig::LastFetchError();
        if (!why.empty()) engine::Log::Info("remote config: " + why);
    } else {
        engine::Log::Warning("Load Config Completed.");
        RemoteConfig::Activate(IntervalProblem);
    }
    // Runs after a failed fetch too. Each interval then comes from what RemoteConfig holds or,
    // without a usable value, from the built-in default, never from what the atomic held before.
    timeBetween2IntersGameplay.store(
        ReadInterval(TIME_BETWEEN_2_INTERS_GAMEPLAY, static_cast<float>(Services::kDefaultTimeBetween2IntersGameplay)),
        std::memory_order_relaxed);
    timeBetween2IntersGeneral.store(
        ReadInterval(TIME_BETWEEN_2_INTERS_GENERAL, static_cast<float>(Services::kDefaultTimeBetween2IntersGeneral)),
        std::memory_order_relaxed);
    // Stored last with release order: a thread that loads true with acquire order also sees the
    // intervals written above. It means the fetch has ended, not that it succeeded.
    isFinish.store(true, std::memory_order_release);
}

// Restores the built-in intervals and the unfinished state, but leaves the values held by
// RemoteConfig alone.
void FirebaseRemoteConfigMgr::Reset() {
    timeBetween2IntersGameplay = static_cast<float>(Services::kDefaultTimeBetween2IntersGameplay);
    timeBetween2IntersGeneral = static_cast<float>(Services::kDefaultTimeBetween2IntersGeneral);
    isFinish = false;
}

}  // namespace pellix
