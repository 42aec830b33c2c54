/*
 * Keeps leaderboards in a local SQLite file and answers sign-in at once from a flag the caller
 * sets. Scores go from ReportScore through KeepIfBest into one table, and LoadScores reads them
 * back. Both get the shared connection from Db(), which opens it on first use, and Reset closes
 * it. Authenticate has to succeed before ReportScore keeps a score, while LoadScores works without
 * it.
 */
#include "platform/play_games.h"

#include <sqlite3.h>

#include <chrono>
#include <ctime>

#include "engine/app_paths.h"
#include "engine/log.h"
#include "engine/wall_clock.h"

namespace platform {
namespace {
bool g_signInSucceeds = true;
bool g_debug = false;
bool g_initialized = false;
bool g_authenticated = false;
sqlite3* g_db = nullptr;

void Debug(const std::string& line) {
    if (g_debug) engine::Log::Info("PlayGames: " + line);
}

// The UTC date, so the day doesn't depend on the device's time zone. tm_year counts from 1900 and
// tm_mon from 0: 124, 0 and 5 give "2024-01-05".
std::string Today() {
    std::time_t t = std::chrono::system_clock::to_time_t(engine::WallClock::Now());
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return buf;
}

// Returns the open connection or null. Each failure leaves g_db null, so the next call tries again
// from the start.
sqlite3* Db() {
    if (g_db) return g_db;
    std::string path = engine::AppPaths::PersistentDataPath() + "/" + PlayGames::kDatabaseFile;
    if (sqlite3_open(path.c_str(), &g_db) != SQLITE_OK) {
        engine::Log::Warning("PlayGames: cannot open " + path + ": " + sqlite3_errmsg(g_db));
        // SQLite usually hands out a handle even when opening fails; it carries the error text
        // read above and still has to be closed.
        sqlite3_close(g_db);
        g_db = nullptr;
        return nullptr;
    }
    char* err = nullptr;
    if (sqlite3_exec(g_db,
                     "CREATE TABLE IF NOT EXISTS scores (leaderboard TEXT NOT NULL, score INTEGER NOT NULL, "
                     "reported_on TEXT NOT NULL)",
                     nullptr, nullptr, &err) != SQLITE_OK) {
        engine::Log::Warning(std::string("PlayGames: cannot prepare the leaderboards: ") + (err ? err : "?"));
        sqlite3_free(err);
        sqlite3_close(g_db);
        g_db = nullptr;
    }
    return g_db;
}

// Finalizes its statement at the end of the scope, on early returns too. sqlite3_close refuses to
// close a connection that still has open statements, so Reset depends on this. Finalizing null
// does nothing, and callers test s before use.
struct Statement {
    sqlite3_stmt* s = nullptr;
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) s = nullptr;
    }
    ~Statement() { sqlite3_finalize(s); }
};

// True means the board's best is at least this score, not that a row was written. With 300 stored,
// 250 returns true and adds nothing, while 400 adds a row beside the 300, so a board holds its
// successive records.
bool KeepIfBest(const std::string& board, std::int64_t score) {
    sqlite3* db = Db();
    if (!db) return false;
    // MAX over no rows is NULL; COALESCE turns it into 0, so the first positive score on a board
    // is inserted.
    Statement best(db, "SELECT COALESCE(MAX(score), 0) FROM scores WHERE leaderboard = ?");
    if (!best.s) return false;
    sqlite3_bind_text(best.s, 1, board.c_str(), -1, SQLITE_TRANSIENT);
    std::int64_t current = sqlite3_step(best.s) == SQLITE_ROW ? sqlite3_column_int64(best.s, 0) : 0;
    if (score <= current) return true;
    Statement insert(db, "INSERT INTO scores (leaderboard, score, reported_on) VALUES (?, ?, ?)");
    if (!insert.s) return false;
    std::string day = Today();
    sqlite3_bind_text(insert.s, 1, board.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert.s, 2, score);
    sqlite3_bind_text(insert.s, 3, day.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(insert.s) != SQLITE_DONE) {
        engine::Log::Warning(std::string("PlayGames: cannot keep a score: ") + sqlite3_errmsg(db));
        return false;
    }
    return true;
}
}  // namespace

void PlayGames::SetSignInSucceeds(bool succeeds) { g_signInSucceeds = succeeds; }
void PlayGames::SetDebugLog(bool on) { g_debug = on; }
void PlayGames::Initialize() {
    g_initialized = true;
    Debug("client initialised");
}
bool PlayGames::IsInitialized() { return g_initialized; }

void PlayGames::Authenticate(const std::function<void(bool)>& done) {
    g_authenticated = g_signInSucceeds;
    Debug(g_authenticated ? "signed in" : "sign-in failed");
    // The flag is set before the callback runs, so the callback can already report scores.
    if (done) done(g_authenticated);
}

bool PlayGames::IsAuthenticated() { return g_authenticated; }

void PlayGames::ReportScore(std::int64_t score, const std::string& leaderboardId,
                            const std::function<void(bool)>& done) {
    // The order matters: without a sign-in or with a score of 0 or less, the database isn't even
    // opened.
    bool ok = g_authenticated && score > 0 && KeepIfBest(leaderboardId, score);
    Debug("report " + std::to_string(score) + " to " + leaderboardId + (ok ? "" : ": not kept"));
    if (done) done(ok);
}

// Best score first. A failure gives an empty list, the same as a board without scores, and SQLite
// reads a negative limit as no limit.
std::vector<LeaderboardEntry> PlayGames::LoadScores(const std::string& leaderboardId, int limit) {
    std::vector<LeaderboardEntry> out;
    sqlite3* db = Db();
    if (!db) return out;
    Statement q(db, "SELECT score, reported_on FROM scores WHERE leaderboard = ? ORDER BY score DESC LIMIT ?");
    if (!q.s) return out;
    sqlite3_bind_text(q.s, 1, leaderboardId.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(q.s, 2, limit);
    while (sqlite3_step(q.s) == SQLITE_ROW) {
        const unsigned char* day = sqlite3_column_text(q.s, 1);
        out.push_back({sqlite3_column_int64(q.s, 0), day ? reinterpret_cast<const char*>(day) : ""});
    }
    return out;
}

bool PlayGames::ShowLeaderboardUI() {
    if (!g_authenticated) {
        engine::Log::Warning("PlayGames: the leaderboards need a signed-in player");
        return false;
    }
    Debug("leaderboards shown");
    return true;
}

// Closes the connection but leaves the stored scores on disk; the next Db() call opens the file
// again.
void PlayGames::Reset() {
    if (g_db) sqlite3_close(g_db);
    g_db = nullptr;
    g_signInSucceeds = true;
    g_debug = false;
    g_initialized = false;
    g_authenticated = false;
}

}  // namespace platform
