/*
 * Shows two boards of posted entries in a fixed set of scene rows. On each opening, OnEnter loads
 * at most kRows entries per board and Fill spreads them over the rows, converting values and dates
 * to display text. Closing goes through the state manager, which calls OnExit in turn.
 */
#include "game/screens/state_leaderboard.h"

#include <cmath>

#include "game/core/build_config.h"
#include "game/core/extension_methods.h"
#include "game/screens/state_manager.h"
#include "game/core/game_event_log.h"
#include "platform/play_games.h"

namespace pellix {

namespace {
void Fill(std::vector<StateLeaderboard::Row>& rows, engine::GameObject* empty,
          const std::vector<platform::LeaderboardEntry>& entries, bool blockIndexes) {
    // Walks the rows, not the entries: rows without an entry are hidden, and entries beyond the
    // last row are ignored.
    for (size_t i = 0; i < rows.size(); ++i) {
        StateLeaderboard::Row& row = rows[i];
        bool shown = i < entries.size();
        if (row.root) row.root->SetActive(shown);
        if (!shown) continue;
        // With blockIndexes, a stored score of 9 is shown as 2^(9+1) = 1024; otherwise the score
        // is shown as it is.
        const platform::LeaderboardEntry& e = entries[i];
        // The highest-number board keeps block indexes; the player knows the cube's number.
        double value = blockIndexes ? std::pow(2.0, static_cast<double>(e.score) + 1) : static_cast<double>(e.score);
        if (row.value) row.value->text = ExtensionMethods::ConvertToSmallText(value, 7);
        if (row.date) row.date->text = StateLeaderboard::DayText(e.date);
    }
    if (empty) empty->SetActive(entries.empty());
}
}  // namespace

void StateLeaderboard::OnEnter(bool isAnim) {
    Fill(BestScoreRows, BestScoreEmpty,
         platform::PlayGames::LoadScores(BuildConfig::kLeaderboardBestScore, kRows), false);
    Fill(HighestRows, HighestEmpty,
         platform::PlayGames::LoadScores(BuildConfig::kLeaderboardHighestIndex, kRows), true);
    GameState::OnEnter(isAnim);
}

void StateLeaderboard::OnExit(bool isAnim) {
    GameState::OnExit(isAnim);
    // The service's own screen leaves the game and the return to the
    // foreground re-arms the flag; this stand-in never leaves, so its closing does.
    GameEventLog::sessionFlag = true;
}

void StateLeaderboard::OnCloseClicked() { StateManager::instance()->ExitPopUp(*this); }

std::string StateLeaderboard::DayText(const std::string& isoDay) {
    static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    int y = 0, m = 0, d = 0;
    char tail = 0;
    // The trailing %c must find nothing: "2026-1-2xx" also has ten characters but yields four
    // fields, so it is returned unchanged.
    if (isoDay.size() != 10 || std::sscanf(isoDay.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3 || m < 1 ||
        m > 12 || d < 1 || d > 31)
        return isoDay;
    // The day loses its leading zero: "2026-12-05" gives "5 Dec 2026".
    return std::to_string(d) + " " + kMonths[m - 1] + " " + std::to_string(y);
}

}  // namespace pellix
