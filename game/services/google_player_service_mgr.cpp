#include "game/services/google_player_service_mgr.h"

#include "game/core/build_config.h"
#include "game/persistence/game_data.h"
#include "game/screens/sign_in_notice.h"
#include "game/screens/state_manager.h"
#include "game/services/game_event_log.h"
#include "platform/play_games.h"

namespace pellix {

using platform::PlayGames;

namespace {
void RememberSignIn(bool ok) {
    if (ok) GameData::LoginLB();
    else GameData::NotLoginLB();
}
}  // namespace

void GooglePlayerServiceMgr::Start() {
    gameObject().DontDestroyOnLoad();
    PlayGames::SetDebugLog(true);
    PlayGames::Initialize();
    if (GameData::IsLoginedLB()) SignIn();
}

void GooglePlayerServiceMgr::SignIn() { PlayGames::Authenticate(RememberSignIn); }
void GooglePlayerServiceMgr::SignIn01() {
    PlayGames::Authenticate([](bool ok) {
        RememberSignIn(ok);
        SignInNotice::Show(ok);
    });
}

void GooglePlayerServiceMgr::AddScoreToLeaderboard(const std::string& leaderboardId, std::int64_t score) {
    if (score > 0) PlayGames::ReportScore(score, leaderboardId);
}

void GooglePlayerServiceMgr::PostBestScore(std::int64_t score) {
    AddScoreToLeaderboard(BuildConfig::kLeaderboardBestScore, score);
}

void GooglePlayerServiceMgr::PostHighestIndex(std::int64_t index) {
    AddScoreToLeaderboard(BuildConfig::kLeaderboardHighestIndex, index);
}

void GooglePlayerServiceMgr::ShowLeaderboardsUI() {
    // Lowered before the service's screen opens, and raised again when the
    // stand-in for it goes (the leaderboard pop-up, the sign-in banner), as a
    // phone's return to the foreground would.
    GameEventLog::sessionFlag = false;
    if (!GameData::IsLoginedLB()) {
        SignIn01();
        return;
    }
    StateManager* screens = StateManager::instance();
    if (screens && PlayGames::ShowLeaderboardUI())
        screens->LoadPopup(kLeaderboardPopup, true);
    else
        GameEventLog::sessionFlag = true;  // nothing opened, so nothing returns
}

}  // namespace pellix
