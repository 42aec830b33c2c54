#pragma once
/// The key-value preferences store: int, float and string values under string
/// keys, kept in one SQLite file "prefs.db" of the persistent data folder.
///
/// Every write is its own transaction, committed to the file's write-ahead
/// log when the call returns, so a crash or kill of the game at any moment
/// leaves each key with its old or its new value. The log is synced to the
/// device at checkpoints, not in each write (a frame never waits for the
/// flash): a power cut can take back the writes made since the last one, each
/// key then holding an older value, never a damaged one. Reads are answered
/// from memory after a key's first. Only a store file proven damaged (not a database, failing SQLite's
/// quick check, or holding another table layout) is moved aside to
/// "prefs.db.broken-<N>" (kept for support, never deleted), the reason goes to
/// the error log and a fresh store is made. Any other failure to open (a full
/// disk, a file or folder the process may not read or write, a lock held too
/// long) leaves the file untouched: the store lives in memory for this launch,
/// the log names the cause and the next launch uses the file again. Either way
/// `Notice()` holds a sentence for the player.
///
/// A write the file refuses after it opened (the disk fills, its companions
/// belong to another user) does not lose the value: the store keeps it in
/// memory, answers it on every read, says so in `Notice()`, and writes it with
/// the next write that gets through or with `RetryPending()`.
///
/// Type rules: a read of a key that holds another type answers the default;
/// any Set replaces the key's value and type. Floats read back bit for bit.

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

/// One open store. Not copyable; closes its database on destruction. Calls may
/// come from any thread (they are serialised).
class PreferenceStore {
public:
    /// Opens or makes `dir`/prefs.db, making `dir` first if needed. Never fails:
    /// see the file comment for what happens to a bad file or folder.
    explicit PreferenceStore(const std::string& dir);
    /// A store that lives in memory only (tests, or no usable folder).
    PreferenceStore();
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    /// Path of the database file, or "" for a store in memory.
    const std::string& Path() const { return path_; }
    bool InMemory() const { return path_.empty(); }
    /// What the player should be told about this store now (a file moved
    /// aside, progress kept in memory only, changes waiting for the disk,
    /// those changes saved again); "" when all is well.
    std::string Notice() const;

    int GetInt(const std::string& key, int defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    /// Each returns false (and logs why) when the change could not be written
    /// to the file yet: it is then kept in memory (see the file comment).
    bool SetInt(const std::string& key, int value);
    bool SetFloat(const std::string& key, float value);
    bool SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const;
    bool DeleteKey(const std::string& key);
    bool DeleteAll();

    /// Writes the changes kept in memory; true when none is left.
    bool RetryPending();
    bool HasPending() const;

    /// Every key and its value sorted by key (bytewise); ints and floats as JSON
    /// numbers, strings as JSON strings.
    std::vector<std::pair<std::string, nlohmann::json>> Snapshot() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string path_;
    std::string notice_;
};

/// The process-wide store the game uses. `Open` picks the folder; a call made
/// before any `Open` opens the store in `AppPaths::PersistentDataPath()`.
/// Open, OpenInMemory and Close belong to the main thread while no other call
/// is running; the reads and writes may come from any thread.
class Preferences {
public:
    /// Closes any open store and opens the one in `dir`. True when the store is
    /// backed by a file, false when it fell back to memory.
    static bool Open(const std::string& dir);
    /// Closes any open store and opens one that lives in memory only.
    static void OpenInMemory();
    static void Close();
    static bool IsOpen();
    /// The open store's `Notice()`, "" when none is open.
    static std::string Notice();
    /// The open store (opening the default one first if none is).
    static PreferenceStore& Store();

    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    static std::vector<std::pair<std::string, nlohmann::json>> Snapshot();
    /// The open store's `RetryPending()`; true when none is open.
    static bool RetryPending();
};

}  // namespace engine
