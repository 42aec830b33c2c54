#pragma once
/// How the platform stand-ins answer in this run, and their start and end.

#include <chrono>
#include <optional>
#include <string>

#include "platform/firebase.h"

namespace platform {

struct PlatformSetup {
    firebase::DependencyStatus dependencyStatus = firebase::DependencyStatus::Available;
    /// A JSON file or an http:// address; empty: no source, so the fetch fails.
    std::string remoteConfigSource;
    /// A fetch still running after this long counts as failed.
    std::chrono::milliseconds fetchTimeout{5000};
    /// Set (a replay): the fetch answers this and reaches no source.
    std::optional<firebase::FetchRecord> recordedFetch;
    bool signInSucceeds = true;
    bool reviewRequestSucceeds = true;
    bool reviewLaunchSucceeds = true;
};

/// Forgets the previous run's state and applies `setup`. Call after the data
/// folder is chosen, on the main thread, with no worker running.
void StartPlatform(const PlatformSetup& setup);
/// Waits for every worker, then closes the stand-ins' files.
void StopPlatform();

}  // namespace platform
