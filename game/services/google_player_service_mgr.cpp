/*
 * Signs in to Play Games, reports scores and opens the leaderboards. Each sign-in's outcome is
 * stored in `GameData`, and that stored value decides both whether `Start` signs in silently and
 * whether the button opens the leaderboards or signs in first. The hooks for the game's own
 * screens are shared by the whole process, apart from the component.
 */
#include "game/services/google_player_service_mgr.h"

#include "game/core/build_config.h"
#include "game/core/game_event_log.h"
#include "game/persistence/game_data.h"
#include "platform/play_games.h"

namespace pellix {

using platform::PlayGames;

namespace {
// Built on first use with both hooks null, so `SetScreens` may run before the component exists.
GooglePlayerServiceMgr::Screens& TheScreens() {
    static GooglePlayerServiceMgr::Screens screens;
    return screens;
}

// A failure is stored as well, so after one the next start makes no silent attempt until a sign-in
// has succeeded again.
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
        // Stored before the hook runs, so the hook already finds the new state in `GameData`.
        RememberSignIn(ok);
        if (TheScreens().signInAnswered) TheScreens().signInAnswered(ok);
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
    const Screens& screens = TheScreens();
    // The hook is tested first: with none set, the service is not asked to open anything.
    if (screens.openLeaderboard && PlayGames::ShowLeaderboardUI())
        screens.openLeaderboard();
    else
        GameEventLog::sessionFlag = true;  // nothing opened, so nothing returns
}

void GooglePlayerServiceMgr::SetScreens(Screens screens) { TheScreens() = screens; }

}  // namespace pellix
