#pragma once
/// A stand-in for the Play Games services client. Sign-in succeeds or fails
/// as configured. Leaderboards are kept on this device, in "playgames.db"
/// (SQLite) of the data folder: a report is kept, with its UTC date, when it
/// beats the player's best on that leaderboard, as the service keeps only a
/// player's best. Only the local player's own reports are ever listed.
/// Main thread.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

struct LeaderboardEntry {
    std::int64_t score = 0;
    /// "YYYY-MM-DD" (UTC) of the report.
    std::string date;
};

class PlayGames {
public:
    static constexpr const char* kDatabaseFile = "playgames.db";

    /// Whether sign-ins succeed.
    static void SetSignInSucceeds(bool succeeds);
    /// Switches the client's debug lines in the engine log.
    static void SetDebugLog(bool on);
    static void Initialize();
    static bool IsInitialized();
    /// Signs the local player in; `done` gets the outcome (at once on this machine).
    static void Authenticate(const std::function<void(bool)>& done);
    static bool IsAuthenticated();
    /// Reports a score; not signed in or not a positive score: nothing is kept
    /// and `done` (if any) gets false.
    static void ReportScore(std::int64_t score, const std::string& leaderboardId,
                            const std::function<void(bool)>& done = {});
    /// The kept reports of a leaderboard, best first, at most `limit`.
    static std::vector<LeaderboardEntry> LoadScores(const std::string& leaderboardId, int limit);
    /// The service's leaderboard screen may open: the player is signed in.
    /// Otherwise a warning, and false.
    static bool ShowLeaderboardUI();
    /// Closes the database; forgets the sign-in and the configuration.
    static void Reset();
};

}  // namespace platform
