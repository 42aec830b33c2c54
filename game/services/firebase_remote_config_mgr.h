#pragma once
/// The two remotely configured pacing values of the interstitials. At its
/// creation the component installs their defaults and starts one fetch; when
/// the fetch ends (on a worker thread), with or without success, both values
/// are published and then `isFinish` is raised. The values are atomics and
/// the flag is stored with release order, so a reader that sees the flag
/// also sees both final values. Readers that come earlier get the defaults.
///
/// A remote value must be a whole number of seconds from 0 to
/// `kMaxIntervalSeconds` (a number or its text). A fetched value that is not
/// is never activated (the value activated before stays, and an answer
/// without one usable value activates nothing); a stored value that is not
/// keeps the default. Either writes a warning.

#include <atomic>
#include <string>

#include "engine/object.h"

namespace pellix {

class FirebaseRemoteConfigMgr : public engine::Component {
public:
    static const std::string TIME_BETWEEN_2_INTERS_GAMEPLAY;
    static const std::string TIME_BETWEEN_2_INTERS_GENERAL;
    /// Seconds; default 100.
    static std::atomic<float> timeBetween2IntersGameplay;
    /// Seconds; default 30.
    static std::atomic<float> timeBetween2IntersGeneral;
    /// The fetch has ended and both values are final for this run.
    static std::atomic<bool> isFinish;

    static constexpr long long kMaxIntervalSeconds = 24 * 60 * 60;

    /// Installs the defaults and starts the fetch.
    void Awake() override;

    /// The fetch's end, as the worker thread reports it.
    static void OnFetchCompleted(bool succeeded);
    /// The defaults back and the flag down (boot and tests; no fetch may be running).
    static void Reset();
};

}  // namespace pellix
