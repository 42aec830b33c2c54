/*
 * Puts the folder's process-wide values back through each class's own static reset; no remote
 * configuration fetch may be running at that time.
 */
#include "game/services/layer_state.h"

#include "game/services/firebase_instance.h"
#include "game/services/firebase_messaging.h"
#include "game/services/firebase_remote_config_mgr.h"
#include "game/services/tracking_manager.h"

namespace pellix {

void ResetServicesState() {
    FirebaseInstance::Reset();
    FirebaseRemoteConfigMgr::Reset();
    FirebaseMessaging::Reset();
    TrackingManager::ResetStatics();
}

}  // namespace pellix
