#include "engine/preferences.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>
#include <optional>

#include "engine/app_paths.h"
#include "engine/log.h"

namespace engine {
namespace {

constexpr const char* kFileName = "prefs.db";

// Stored in column `kind`; part of the file format.
enum Kind : int { kKindInt = 0, kKindFloat = 1, kKindString = 2 };

// Floats keep their bit pattern in ival (REAL would lose -0.0 and NaN); fval
// holds the same value for anyone reading the file by hand.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs("
    "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
    "ival INTEGER, fval REAL, sval TEXT)";

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// An empty file with no write-ahead log beside it that could hold its pages.
bool IsEmptyFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 0) return false;
    struct stat wal {};
    return ::stat((path + "-wal").c_str(), &wal) != 0 || wal.st_size == 0;
}

// What went wrong while opening. Only `damaged` (the file is not a database,
// fails its check, or holds another layout) lets the file be moved aside; any
// other failure (a full disk, a file or folder the process may not read or
// write, a lock) says nothing about the data and must not cost it.
struct OpenFailure {
    int code = SQLITE_OK;
    std::string reason;
    bool damaged = false;
};

bool IsDamage(int code) {
    int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Marks a failure of a step whose plain SQL error can only mean the file holds
// something other than our table (a name taken by an index or view, other columns).
OpenFailure Layout(OpenFailure f) {
    if ((f.code & 0xff) == SQLITE_ERROR) f.damaged = true;
    return f;
}

class Statement {
public:
    Statement() = default;
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    void Finalize() {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
    bool Prepare(sqlite3* db, const char* sql) {
        Finalize();
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) ==
               SQLITE_OK;
    }
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Leaves the statement ready for the next use whatever the outcome. Clearing
// the bindings here is what lets them point into the caller's strings
// (SQLITE_STATIC) instead of SQLite copying each one: every statement is
// bound, stepped and reset within one call.
struct ResetGuard {
    sqlite3_stmt* stmt;
    ~ResetGuard() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

void BindKey(sqlite3_stmt* s, const std::string& key) {
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
}

}  // namespace

namespace {
// One key's value as it is stored.
struct Value {
    Kind kind = kKindInt;
    std::int64_t ival = 0;  // an int, or a float's bits
    double fval = 0;
    std::string sval;
};
}  // namespace

struct PreferenceStore::Impl {
    mutable std::mutex mutex;
    sqlite3* db = nullptr;
    std::string where;  // for log lines: the file, or "memory"
    Statement get, set, has, del, delAll, all;

    // Changes the file refused (a disk that filled, companions another user
    // owns): kept here, answered by every read and written as soon as the
    // file takes writes again, so that nothing the player earned is lost
    // while the game runs. A key mapped to none was deleted.
    std::map<std::string, std::optional<Value>> pending;
    bool pendingDeleteAll = false;
    // What the file answered for a key, absent ones included, kept so that a
    // read made every frame (is sound on? is vibration on?) costs a lookup and
    // no query. Every change goes through this store, so it never goes stale;
    // a change kept in `pending` is answered from there first.
    mutable std::unordered_map<std::string, std::optional<Value>> cache;
    int failCode = SQLITE_OK;  // of the write that failed last
    bool recovered = false;     // every kept change has been written since

    bool HasPending() const { return pendingDeleteAll || !pending.empty(); }
    size_t PendingCount() const { return pending.size() + (pendingDeleteAll ? 1 : 0); }

    // Runs a bound write statement; false with the failure noted.
    bool Step(sqlite3_stmt* s) {
        ResetGuard guard{s};
        int rc = sqlite3_step(s);
        if (rc == SQLITE_DONE) return true;
        failCode = sqlite3_extended_errcode(db);
        if (failCode == SQLITE_OK) failCode = rc;
        return false;
    }
    bool Put(const std::string& key, const Value& v) {
        sqlite3_stmt* s = set.get();
        if (!s) return false;
        BindKey(s, key);
        sqlite3_bind_int(s, 2, v.kind);
        if (v.kind != kKindString) sqlite3_bind_int64(s, 3, v.ival);
        if (v.kind == kKindFloat) sqlite3_bind_double(s, 4, v.fval);
        if (v.kind == kKindString)
            sqlite3_bind_text(s, 5, v.sval.data(), static_cast<int>(v.sval.size()), SQLITE_STATIC);
        return Step(s);
    }
    bool Remove(const std::string& key) {
        sqlite3_stmt* s = del.get();
        if (!s) return false;
        BindKey(s, key);
        return Step(s);
    }
    bool RemoveAll() {
        sqlite3_stmt* s = delAll.get();
        return s && Step(s);
    }
    // Writes the kept changes in the order that keeps their meaning (a
    // deletion of everything first); true when none is left.
    bool Flush() {
        if (!HasPending()) return true;
        const size_t count = PendingCount();
        if (pendingDeleteAll) {
            if (!RemoveAll()) return false;
            pendingDeleteAll = false;
        }
        for (auto it = pending.begin(); it != pending.end();) {
            if (!(it->second ? Put(it->first, *it->second) : Remove(it->first))) return false;
            it = pending.erase(it);
        }
        recovered = true;
        Log::Info("Preferences: " + where + " takes writes again; wrote the " + std::to_string(count) +
                  " change(s) kept in memory");
        return true;
    }
    // One change: the kept ones go first, so that none is overtaken.
    bool Change(const std::string& key, std::optional<Value> v, const char* what) {
        if (!set.get()) return false;
        // The file holds this once it takes the write, now or from `pending`.
        // Moved in and written from there: a long string is not copied again.
        const std::optional<Value>& held = cache.insert_or_assign(key, std::move(v)).first->second;
        if (Flush() && (held ? Put(key, *held) : Remove(key))) {
            pending.erase(key);
            return true;
        }
        pending[key] = held;
        Log::Error("Preferences: cannot " + std::string(what) + " '" + key + "' in " + where + ": " +
                   sqlite3_errstr(failCode) + "; kept in memory and written once the file takes writes");
        return false;
    }
    // What the file holds for `key` (none inside: absent), from the cache or
    // else asked once; null when the store cannot be read.
    const std::optional<Value>* Stored(const std::string& key) const {
        if (auto it = cache.find(key); it != cache.end()) return &it->second;
        sqlite3_stmt* s = get.get();
        if (!s) return nullptr;
        ResetGuard guard{s};
        BindKey(s, key);
        const int rc = sqlite3_step(s);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return nullptr;  // asked again next time
        std::optional<Value> found;
        if (rc == SQLITE_ROW) {
            Value v;
            v.kind = static_cast<Kind>(sqlite3_column_int(s, 0));
            v.ival = sqlite3_column_int64(s, 1);
            v.fval = sqlite3_column_double(s, 2);
            if (v.kind == kKindString) {
                const void* text = sqlite3_column_blob(s, 3);
                int size = sqlite3_column_bytes(s, 3);
                if (text) v.sval.assign(static_cast<const char*>(text), static_cast<size_t>(size));
            }
            found = std::move(v);
        }
        return &cache.emplace(key, std::move(found)).first->second;
    }
    // The kept change of `key`, when there is one (none inside: deleted).
    const std::optional<Value>* Kept(const std::string& key) const {
        static const std::optional<Value> kDeleted;
        if (auto it = pending.find(key); it != pending.end()) return &it->second;
        return pendingDeleteAll ? &kDeleted : nullptr;
    }

    ~Impl() { CloseDb(); }

    void CloseDb() {
        for (Statement* s : {&get, &set, &has, &del, &delAll, &all}) s->Finalize();
        if (db) sqlite3_close_v2(db);
        db = nullptr;
    }

    OpenFailure Fail(int code, const std::string& what) {
        OpenFailure f;
        f.code = code;
        f.reason = what + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
        f.damaged = IsDamage(code);
        return f;
    }

    OpenFailure Exec(const char* sql) {
        char* msg = nullptr;
        int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
        OpenFailure f;
        if (rc != SQLITE_OK) {
            f.code = rc;
            f.reason = std::string(sql) + ": " + (msg ? msg : sqlite3_errstr(rc));
            f.damaged = IsDamage(rc);
        }
        sqlite3_free(msg);
        return f;
    }

    // One-row text answer of a pragma, e.g. quick_check or journal_mode.
    OpenFailure PragmaText(const char* sql, std::string& out) {
        Statement s;
        if (!s.Prepare(db, sql)) return Fail(sqlite3_errcode(db), sql);
        int rc = sqlite3_step(s.get());
        if (rc != SQLITE_ROW) return Fail(rc, sql);
        const unsigned char* t = sqlite3_column_text(s.get(), 0);
        out = t ? reinterpret_cast<const char*>(t) : "";
        return {};
    }

    // A "prefs" that is not our table (an index or view of that name, other
    // columns) means the file is some other program's database.
    OpenFailure CheckLayout() {
        Statement type;
        if (!type.Prepare(db, "SELECT type FROM sqlite_master WHERE name = 'prefs'"))
            return Fail(sqlite3_errcode(db), "layout");
        int rc = sqlite3_step(type.get());
        if (rc == SQLITE_DONE) {
            // A fresh file has nothing in it; one that holds other tables is
            // another program's, and must not be given ours.
            Statement any;
            if (!any.Prepare(db, "SELECT 1 FROM sqlite_master LIMIT 1"))
                return Fail(sqlite3_errcode(db), "layout");
            rc = sqlite3_step(any.get());
            if (rc == SQLITE_DONE) return {};
            if (rc != SQLITE_ROW) return Fail(rc, "layout");
            OpenFailure f;
            f.code = SQLITE_ERROR;
            f.reason = "layout: the file holds another program's tables, not the preferences table";
            f.damaged = true;
            return f;
        }
        if (rc != SQLITE_ROW) return Fail(rc, "layout");
        const unsigned char* t = sqlite3_column_text(type.get(), 0);
        Statement probe;
        if (!t || std::string(reinterpret_cast<const char*>(t)) != "table" ||
            !probe.Prepare(db, "SELECT key, kind, ival, fval, sval FROM prefs LIMIT 0")) {
            OpenFailure f;
            f.code = SQLITE_ERROR;
            f.reason = "layout: \"prefs\" is not the preferences table";
            f.damaged = true;
            return f;
        }
        return {};
    }

    OpenFailure OpenDb(const std::string& file) {
        CloseDb();
        if (file != ":memory:" && IsEmptyFile(file)) {
            // SQLite takes an empty file for a new database, so a store cut
            // to nothing would start afresh without a word.
            OpenFailure f;
            f.code = SQLITE_NOTADB;
            f.reason = "the file is empty";
            f.damaged = true;
            return f;
        }
        int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        // The store in memory may attach a read-only copy by URI (CopyFrom).
        if (file == ":memory:") flags |= SQLITE_OPEN_URI;
        int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
        if (rc != SQLITE_OK) return Fail(rc, "open");
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, 2000);
        bool memory = file == ":memory:";
        if (!memory && sqlite3_db_readonly(db, "main") == 1) {
            // SQLite falls back to reading when it may not write: every Set
            // would fail while the game believes its progress is kept.
            OpenFailure f;
            f.code = SQLITE_READONLY;
            f.reason = "the file can be read but not written";
            return f;
        }
        if (!memory) {
            // The checks come before anything writes, so that a damaged file
            // is kept aside exactly as it was found.
            std::string check;
            if (auto f = PragmaText("PRAGMA quick_check", check); f.code) return f;
            if (check != "ok") {
                OpenFailure f;
                f.code = SQLITE_CORRUPT;
                f.damaged = true;
                for (char& c : check)
                    if (c == '\n') c = ';';  // keep the log to one line
                f.reason = "quick_check: " + check;
                return f;
            }
            if (auto f = CheckLayout(); f.code) return f;
            std::string mode;
            // WAL keeps a torn write out of the main file; where the file system
            // cannot do WAL SQLite stays on its rollback journal, also safe.
            if (auto f = PragmaText("PRAGMA journal_mode=WAL", mode); f.code) return f;
            // NORMAL: a commit is in the log when the call returns, so a crash
            // or kill of the game keeps it, without waiting for the flash to
            // sync in the middle of a frame. The sync comes at checkpoints;
            // a power cut can lose the commits made since the last one.
            if (auto f = Exec("PRAGMA synchronous=NORMAL"); f.code) return f;
        }
        if (auto f = Exec(kSchema); f.code) return Layout(f);
        // A table of another layout fails here: not our store.
        bool ok = get.Prepare(db, "SELECT kind, ival, fval, sval FROM prefs WHERE key = ?1") &&
                  set.Prepare(db,
                              "INSERT OR REPLACE INTO prefs(key, kind, ival, fval, sval) "
                              "VALUES(?1, ?2, ?3, ?4, ?5)") &&
                  has.Prepare(db, "SELECT 1 FROM prefs WHERE key = ?1") &&
                  del.Prepare(db, "DELETE FROM prefs WHERE key = ?1") &&
                  delAll.Prepare(db, "DELETE FROM prefs") &&
                  all.Prepare(db, "SELECT key, kind, ival, fval, sval FROM prefs ORDER BY key");
        if (!ok) return Layout(Fail(sqlite3_errcode(db), "prepare"));
        return {};
    }

    // Copies every key of the store `file` into this (empty, in-memory)
    // store without writing to the file, its journal or its lock: "immutable"
    // reads the main file alone. "" on success, else why not.
    std::string CopyFrom(const std::string& file) {
        std::string uri = "file:";
        for (char c : file) {
            if (c == '%' || c == '?' || c == '#') {
                char hex[4];
                std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
                uri += hex;
            } else {
                uri += c;
            }
        }
        uri += "?mode=ro&immutable=1";
        Statement attach;
        if (!attach.Prepare(db, "ATTACH DATABASE ?1 AS disk")) return sqlite3_errmsg(db);
        sqlite3_bind_text(attach.get(), 1, uri.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(attach.get()) != SQLITE_DONE) return sqlite3_errmsg(db);
        attach.Finalize();
        OpenFailure f = Exec(
            "INSERT OR REPLACE INTO main.prefs(key, kind, ival, fval, sval) "
            "SELECT key, kind, ival, fval, sval FROM disk.prefs");
        Exec("DETACH DATABASE disk");
        return f.code ? f.reason : "";
    }

};

namespace {

// The cause of a failure to open in the player's words.
std::string PlayerCause(int code) {
    switch (code & 0xff) {
        case SQLITE_FULL:
        case SQLITE_IOERR: return "the device's storage is full or failing";
        case SQLITE_READONLY: return "the save file is read-only";
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return "the save file is in use by another program";
        case SQLITE_NOMEM: return "the device is out of memory";
        default: return "the save file or its folder cannot be opened";
    }
}

// Moves the damaged file (and its journal companions, so the copy still opens
// with them) to the first free "prefs.db.broken-<N>".
bool MoveAside(const std::string& file, std::string& movedTo, std::string& error) {
    for (int n = 1; n < 100000; ++n) {
        std::string target = file + ".broken-" + std::to_string(n);
        if (Exists(target) || Exists(target + "-wal") || Exists(target + "-journal")) continue;
        if (::rename(file.c_str(), target.c_str()) != 0) {
            error = std::strerror(errno);
            return false;
        }
        for (const char* suffix : {"-wal", "-journal", "-shm"}) {
            std::string from = file + suffix;
            if (Exists(from)) ::rename(from.c_str(), (target + suffix).c_str());
        }
        movedTo = target;
        return true;
    }
    error = "no free name to move it to";
    return false;
}

}  // namespace

PreferenceStore::PreferenceStore() : impl_(std::make_unique<Impl>()) {
    impl_->where = "memory";
    if (auto f = impl_->OpenDb(":memory:"); f.code)
        Log::Error("Preferences: cannot make a store in memory: " + f.reason);
}

PreferenceStore::PreferenceStore(const std::string& dir) : impl_(std::make_unique<Impl>()) {
    auto toMemory = [this](const std::string& why, int code, std::string readable = "") {
        Log::Error("Preferences: " + why +
                   "; the file is left as it is and this launch keeps preferences in memory: "
                   "changes made now are lost when the game closes");
        notice_ = "Progress cannot be saved right now:\n" + PlayerCause(code) +
                  ".\nNothing saved before is lost; the next launch tries again.";
        path_.clear();
        impl_->where = "memory";
        if (auto f = impl_->OpenDb(":memory:"); f.code) {
            Log::Error("Preferences: cannot make a store in memory: " + f.reason);
            return;
        }
        // The player still sees their coins and board this launch when the
        // file can at least be read (a full disk, a read-only file).
        if (!readable.empty() && Exists(readable)) {
            if (std::string copyError = impl_->CopyFrom(readable); copyError.empty())
                Log::Info("Preferences: this launch starts from a read-only copy of " + readable);
            else
                Log::Warning("Preferences: cannot read " + readable + " either: " + copyError);
        }
    };

    std::string error;
    if (!AppPaths::MakeDirectories(dir, error)) {
        toMemory("cannot create the folder " + dir + ": " + error, SQLITE_CANTOPEN);
        return;
    }
    path_ = (dir.size() > 1 && dir.back() == '/' ? dir.substr(0, dir.size() - 1) : dir) + "/" +
            kFileName;
    impl_->where = path_;

    OpenFailure f = impl_->OpenDb(path_);
    if (!f.code) return;
    impl_->CloseDb();
    if (!f.damaged) {
        // A file another program holds locked may be mid-write: no copy then.
        int primary = f.code & 0xff;
        bool inUse = primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
        toMemory("cannot open " + path_ + ": " + f.reason, f.code, inUse ? "" : path_);
        return;
    }
    std::string movedTo;
    if (!MoveAside(path_, movedTo, error)) {
        toMemory("the store " + path_ + " is damaged (" + f.reason +
                 ") and cannot be moved aside: " + error, SQLITE_CANTOPEN);
        return;
    }
    Log::Error("Preferences: the store " + path_ + " is damaged (" + f.reason + "); kept it as " +
               movedTo + " and started a fresh store");
    notice_ = "Saved progress was damaged and could not be read.\nThe game starts afresh; the old file is kept as\n" +
              movedTo.substr(movedTo.find_last_of('/') + 1) + ".";
    if (OpenFailure again = impl_->OpenDb(path_); again.code) {
        impl_->CloseDb();
        toMemory("cannot create a fresh store at " + path_ + ": " + again.reason, again.code);
    }
}

PreferenceStore::~PreferenceStore() {
    if (!impl_) return;
    std::lock_guard lock(impl_->mutex);
    if (impl_->HasPending() && !impl_->Flush())
        Log::Error("Preferences: " + std::to_string(impl_->PendingCount()) +
                   " change(s) could not be written to " + impl_->where + " before closing: " +
                   sqlite3_errstr(impl_->failCode) + "; they are lost");
}

namespace {
// The value of `key` as `kind`, from the kept changes or else the file;
// none when absent or of another kind.
template <class Impl>
std::optional<Value> Read(const Impl& impl, const std::string& key, Kind kind) {
    if (const std::optional<Value>* kept = impl.Kept(key)) {
        if (*kept && (*kept)->kind == kind) return **kept;
        return std::nullopt;
    }
    const std::optional<Value>* stored = impl.Stored(key);
    if (!stored || !*stored || (*stored)->kind != kind) return std::nullopt;
    return **stored;
}
}  // namespace

int PreferenceStore::GetInt(const std::string& key, int defaultValue) const {
    std::lock_guard lock(impl_->mutex);
    std::optional<Value> v = Read(*impl_, key, kKindInt);
    return v ? static_cast<int>(v->ival) : defaultValue;
}

float PreferenceStore::GetFloat(const std::string& key, float defaultValue) const {
    std::lock_guard lock(impl_->mutex);
    std::optional<Value> v = Read(*impl_, key, kKindFloat);
    return v ? std::bit_cast<float>(static_cast<std::uint32_t>(v->ival)) : defaultValue;
}

std::string PreferenceStore::GetString(const std::string& key,
                                       const std::string& defaultValue) const {
    std::lock_guard lock(impl_->mutex);
    std::optional<Value> v = Read(*impl_, key, kKindString);
    return v ? std::move(v->sval) : defaultValue;
}

bool PreferenceStore::SetInt(const std::string& key, int value) {
    std::lock_guard lock(impl_->mutex);
    Value v;
    v.kind = kKindInt;
    v.ival = value;
    return impl_->Change(key, std::move(v), "store");
}

bool PreferenceStore::SetFloat(const std::string& key, float value) {
    std::lock_guard lock(impl_->mutex);
    Value v;
    v.kind = kKindFloat;
    v.ival = std::bit_cast<std::uint32_t>(value);
    v.fval = static_cast<double>(value);
    return impl_->Change(key, std::move(v), "store");
}

bool PreferenceStore::SetString(const std::string& key, const std::string& value) {
    std::lock_guard lock(impl_->mutex);
    Value v;
    v.kind = kKindString;
    v.sval = value;
    return impl_->Change(key, std::move(v), "store");
}

bool PreferenceStore::HasKey(const std::string& key) const {
    std::lock_guard lock(impl_->mutex);
    if (const std::optional<Value>* kept = impl_->Kept(key)) return kept->has_value();
    const std::optional<Value>* stored = impl_->Stored(key);
    return stored && stored->has_value();
}

bool PreferenceStore::DeleteKey(const std::string& key) {
    std::lock_guard lock(impl_->mutex);
    return impl_->Change(key, std::nullopt, "delete");
}

bool PreferenceStore::DeleteAll() {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->delAll.get()) return false;
    impl_->pending.clear();
    impl_->cache.clear();
    if (impl_->RemoveAll()) {
        impl_->pendingDeleteAll = false;
        return true;
    }
    impl_->pendingDeleteAll = true;
    Log::Error("Preferences: cannot delete every key in " + impl_->where + ": " +
               sqlite3_errstr(impl_->failCode) + "; kept in memory and written once the file takes writes");
    return false;
}

bool PreferenceStore::RetryPending() {
    std::lock_guard lock(impl_->mutex);
    return impl_->Flush();
}

bool PreferenceStore::HasPending() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->HasPending();
}

std::string PreferenceStore::Notice() const {
    std::lock_guard lock(impl_->mutex);
    if (impl_->HasPending())
        return "Progress cannot be saved right now:\n" + PlayerCause(impl_->failCode) +
               ".\nIt is kept while the game runs and saved as soon as the device lets it.";
    if (impl_->recovered) return "Progress is saved again.";
    return notice_;
}

std::vector<std::pair<std::string, nlohmann::json>> PreferenceStore::Snapshot() const {
    std::lock_guard lock(impl_->mutex);
    std::vector<std::pair<std::string, nlohmann::json>> out;
    sqlite3_stmt* s = impl_->all.get();
    if (!s) return out;
    ResetGuard guard{s};
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const void* k = sqlite3_column_blob(s, 0);
        std::string key(k ? static_cast<const char*>(k) : "",
                        static_cast<size_t>(sqlite3_column_bytes(s, 0)));
        nlohmann::json value;
        switch (sqlite3_column_int(s, 1)) {
            case kKindInt:
                value = static_cast<int>(sqlite3_column_int64(s, 2));
                break;
            case kKindFloat:
                value =
                    std::bit_cast<float>(static_cast<std::uint32_t>(sqlite3_column_int64(s, 2)));
                break;
            default: {
                const void* t = sqlite3_column_blob(s, 4);
                value = std::string(t ? static_cast<const char*>(t) : "",
                                    static_cast<size_t>(sqlite3_column_bytes(s, 4)));
            }
        }
        if (!impl_->Kept(key)) out.emplace_back(std::move(key), std::move(value));
    }
    if (rc != SQLITE_DONE)
        Log::Error("Preferences: cannot list " + impl_->where + ": " + sqlite3_errmsg(impl_->db));
    for (const auto& [key, kept] : impl_->pending) {
        if (!kept) continue;
        nlohmann::json value;
        switch (kept->kind) {
            case kKindInt: value = static_cast<int>(kept->ival); break;
            case kKindFloat: value = std::bit_cast<float>(static_cast<std::uint32_t>(kept->ival)); break;
            default: value = kept->sval;
        }
        out.emplace_back(key, std::move(value));
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

// ---- process-wide facade ----

namespace {
std::mutex g_storeMutex;
std::unique_ptr<PreferenceStore> g_store;
}  // namespace

bool Preferences::Open(const std::string& dir) {
    auto store = std::make_unique<PreferenceStore>(dir);
    bool onFile = !store->InMemory();
    std::lock_guard lock(g_storeMutex);
    g_store = std::move(store);
    return onFile;
}

void Preferences::OpenInMemory() {
    auto store = std::make_unique<PreferenceStore>();
    std::lock_guard lock(g_storeMutex);
    g_store = std::move(store);
}

std::string Preferences::Notice() {
    std::lock_guard lock(g_storeMutex);
    return g_store ? g_store->Notice() : std::string();
}

void Preferences::Close() {
    std::lock_guard lock(g_storeMutex);
    g_store.reset();
}

bool Preferences::IsOpen() {
    std::lock_guard lock(g_storeMutex);
    return g_store != nullptr;
}

PreferenceStore& Preferences::Store() {
    std::lock_guard lock(g_storeMutex);
    if (!g_store) g_store = std::make_unique<PreferenceStore>(AppPaths::PersistentDataPath());
    return *g_store;
}

int Preferences::GetInt(const std::string& key, int defaultValue) {
    return Store().GetInt(key, defaultValue);
}
float Preferences::GetFloat(const std::string& key, float defaultValue) {
    return Store().GetFloat(key, defaultValue);
}
std::string Preferences::GetString(const std::string& key, const std::string& defaultValue) {
    return Store().GetString(key, defaultValue);
}
void Preferences::SetInt(const std::string& key, int value) {
    Store().SetInt(key, value);
}
void Preferences::SetFloat(const std::string& key, float value) {
    Store().SetFloat(key, value);
}
void Preferences::SetString(const std::string& key, const std::string& value) {
    Store().SetString(key, value);
}
bool Preferences::HasKey(const std::string& key) {
    return Store().HasKey(key);
}
void Preferences::DeleteKey(const std::string& key) {
    Store().DeleteKey(key);
}
void Preferences::DeleteAll() {
    Store().DeleteAll();
}
std::vector<std::pair<std::string, nlohmann::json>> Preferences::Snapshot() {
    return Store().Snapshot();
}
bool Preferences::RetryPending() {
    std::lock_guard lock(g_storeMutex);
    return !g_store || g_store->RetryPending();
}

}  // namespace engine
