/*
 * Tells the player's own returns from those after an advert by a shared flag: a lowered flag or a
 * showing reward advert skips the session and raises the flag.
 */
#include "game/ads/splash_ad_callback.h"

#include "engine/log.h"
#include "game/core/services.h"
#include "game/persistence/game_data.h"
#include "game/core/game_event_log.h"

namespace pellix {

void SplashAdCallback::DidEnterForeground() {
    if (GameEventLog::sessionFlag && !Services::Get().IsRewardShowing()) {
        GameData::IncreaseSession();
        Services::Get().ShowInterstitial([](bool) { engine::Log::Warning("splash ad"); }, "SplashAd", false);
        return;
    }
    GameEventLog::sessionFlag = true;
}

}  // namespace pellix
