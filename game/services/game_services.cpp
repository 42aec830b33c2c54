#include "game/services/game_services.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "game/services/firebase_remote_config_mgr.h"
#include "game/services/google_player_service_mgr.h"
#include "game/services/rating_cotroller.h"
#include "game/services/tracking_manager.h"

namespace pellix {

void GameServices::TrackEvent(const std::string& name, const EventParams& params) {
    if (TrackingManager* t = TrackingManager::instance()) t->TrackEvent(name, params);
}

// As TrackingManager's own TrackAdsShow and TrackAdsClick: the plain event
// (through TrackEvent, so that it takes this door too), then the limited channel.
void GameServices::TrackAdsShow(AdsType type) {
    Services::TrackAdsShow(type);
    if (TrackingManager* t = TrackingManager::instance())
        t->TrackLimitedEvent("af_ad_view", EventParams{{"af_adrev_ad_type", ToString(type)}});
}

void GameServices::TrackAdsClick(AdsType type) {
    Services::TrackAdsClick(type);
    if (TrackingManager* t = TrackingManager::instance())
        t->TrackLimitedEvent("af_ad_click", EventParams{{"af_adrev_ad_type", ToString(type)}});
}

double GameServices::TimeBetween2IntersGameplay() {
    return FirebaseRemoteConfigMgr::timeBetween2IntersGameplay.load();
}

double GameServices::TimeBetween2IntersGeneral() {
    return FirebaseRemoteConfigMgr::timeBetween2IntersGeneral.load();
}

void GameServices::PostBestScore(double score) {
    // The score as a whole number; the wrapper sends only positive ones.
    if (std::isfinite(score) && score < 9.0e18) GooglePlayerServiceMgr::PostBestScore(static_cast<std::int64_t>(score));
}

void GameServices::PostHighestIndex(int index) { GooglePlayerServiceMgr::PostHighestIndex(index); }

void GameServices::ShowLeaderboardsUI() { GooglePlayerServiceMgr::ShowLeaderboardsUI(); }

bool GameServices::IsRated() { return RatingCotroller::isRated(); }

void GameServices::Rate() { RatingCotroller::Rate(); }

}  // namespace pellix
