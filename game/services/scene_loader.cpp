/*
 * Fills the loading bar and lets the game scene in when both the minimum time and the remote
 * configuration's fetch are done. `Start` begins the load with activation held back, and `Update`
 * releases it once, then stops working.
 */
#include "game/services/scene_loader.h"

#include <algorithm>
#include <cmath>

#include "engine/time.h"
#include "game/services/firebase_remote_config_mgr.h"
#include "platform/publisher_kit.h"

namespace pellix {

namespace {
/// Where the bar waits while the fetch has not ended.
constexpr float kHeldProgress = 0.9f;
}  // namespace

// At 1 s of the 2 s minimum the wait is 0.5: the bar shows 0.5 if the fetch has ended, and 0.45 if
// not.
float SceneLoader::Progress() const {
    float wait = std::clamp(timer / kMinimumSeconds, 0.0f, 1.0f);
    return FirebaseRemoteConfigMgr::isFinish.load(std::memory_order_acquire) ? wait : wait * kHeldProgress;
}

void SceneLoader::Start() {
    platform::PublisherKit::Init();
    async = engine::SceneManager::LoadSceneAsync(kGameSceneIndex);
    if (async) async->allowSceneActivation = false;
}

void SceneLoader::Update() {
    if (!tick) return;
    timer += engine::Time::unscaledDeltaTime();
    if (timer > kMinimumSeconds && FirebaseRemoteConfigMgr::isFinish.load(std::memory_order_acquire)) {
        if (async) async->allowSceneActivation = true;
        tick = false;
    }
    // The frame that clears `tick` still draws, at 1.0, since later updates return at the top.
    float p = tick ? Progress() : 1.0f;
    if (ProgressFill) ProgressFill->fillAmount = p;
    if (ProgressText) ProgressText->text = std::to_string(static_cast<int>(std::floor(p * 100))) + "%";
}

}  // namespace pellix
