/*
 * Brings the platform services to a known state for a run and shuts them down after it.
 * StartPlatform stops what is running, resets each service and then applies the setup, as a reset
 * would wipe settings made earlier.
 */
#include "platform/setup.h"

#include "engine/app_paths.h"
#include "platform/event_log.h"
#include "platform/play_games.h"
#include "platform/publisher_kit.h"
#include "platform/review.h"
#include "platform/tasks.h"

namespace platform {

void StartPlatform(const PlatformSetup& setup) {
    // Joins the workers of an earlier run first, so none can write into state that is reset below.
    StopPlatform();
    firebase::FirebaseApp::Reset();
    firebase::Analytics::Reset();
    firebase::RemoteConfig::Reset();
    firebase::Messaging::Reset();
    PublisherKit::Reset();
    PlayGames::Reset();
    ReviewManager::Reset();

    firebase::FirebaseApp::SetDependencyStatus(setup.dependencyStatus);
    firebase::RemoteConfig::SetSource(setup.remoteConfigSource);
    firebase::RemoteConfig::SetFetchTimeout(setup.fetchTimeout);
    firebase::RemoteConfig::AnswerFetchesWith(setup.recordedFetch);
    std::string id = engine::DeviceInfo::UniqueIdentifier();
    // substr takes the whole identifier when it is shorter than 16 characters.
    firebase::Messaging::SetToken("desktop:" + id.substr(0, 16));
    PlayGames::SetSignInSucceeds(setup.signInSucceeds);
    ReviewManager::SetRequestSucceeds(setup.reviewRequestSucceeds);
    ReviewManager::SetLaunchSucceeds(setup.reviewLaunchSucceeds);
}

void StopPlatform() {
    // Holding checks back would keep a worker waiting for ever.
    firebase::FirebaseApp::HoldChecks(false);
    // A fetch must not keep a closing game waiting for its timeout.
    firebase::RemoteConfig::AbandonFetches();
    // Comes before the closing steps, so no worker is left that could still use the log or
    // database.
    Tasks::JoinAll();
    EventLog::Close();
    PlayGames::Reset();
}

}  // namespace platform
