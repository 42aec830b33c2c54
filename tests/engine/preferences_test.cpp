/*
 * Checks what a PreferenceStore keeps across restarts: exact values, strict types, a damaged file
 * set aside under a numbered name, and a fallback to memory when the folder is unusable. Tests of
 * lasting values write through one store, let it be destroyed and read through a second one on the
 * same folder. The kill test forks a writer, ends it with SIGKILL and derives from the newest
 * counter what the other keys must hold. The last tests check the data folder and device facts
 * under changed environment variables. Log, Preferences, AppPaths and DeviceInfo are process-wide,
 * so their state is reset between tests.
 */
#include "engine/preferences.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "engine/app_paths.h"
#include "engine/log.h"
#include "temp_dir.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

struct PrefsDir : pellix::testing::TempDir {
    PrefsDir() : pellix::testing::TempDir("pellix-prefs") {}
};

// Sets (or with nullptr unsets) an environment variable for one scope.
struct EnvGuard {
    std::string name;
    // Without a value the variable was unset before, and the destructor unsets it again instead of
    // leaving it set to nothing.
    std::optional<std::string> old;
    // The old value is copied before the change, because setenv and unsetenv may invalidate the
    // pointer getenv returned.
    EnvGuard(const char* n, const char* value) : name(n) {
        if (const char* v = std::getenv(n)) old = v;
        if (value)
            ::setenv(n, value, 1);
        else
            ::unsetenv(n);
    }
    ~EnvGuard() {
        if (old)
            ::setenv(name.c_str(), old->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
};

// Reads in binary, so the result can be compared byte for byte. A file that cannot be opened reads
// as an empty string.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The temporary stream is destroyed at the end of the statement, so the bytes are flushed and the
// file closed before a store opens it.
void WriteAll(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Both texts must occur in the same error line; two lines holding one each do not count.
bool LogHasErrorContaining(const std::string& a, const std::string& b = "") {
    for (const auto& l : Log::All())
        if (l.level == LogLevel::Error && l.text.find(a) != std::string::npos &&
            l.text.find(b) != std::string::npos)
            return true;
    return false;
}

class PreferenceStoreTest : public ::testing::Test {
protected:
    // The log outlives a test, so it is cleared first: an error found later was logged by this
    // test.
    void SetUp() override { Log::Reset(); }
    PrefsDir dir;
};

}  // namespace

TEST_F(PreferenceStoreTest, ValuesSurviveReopenExactly) {
    const std::string trickyKey = "it's \"quoted\"; DROP TABLE prefs; --";
    const float floats[] = {0.1f,
                            -0.0f,
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::max(),
                            -std::numeric_limits<float>::infinity(),
                            std::bit_cast<float>(0x7fc01234u)};  // NaN with a payload
    // The length 10 is given because a plain literal would end at the NUL and store just "nul".
    const std::string strings[] = {"", "plain", std::string("nul\0inside", 10), "Grüße ✓",
                                   "'); DELETE FROM prefs; --"};
    {
        // This store lives in its own block, so it is closed before the second one opens the same
        // folder.
        PreferenceStore store(dir.string());
        ASSERT_FALSE(store.InMemory());
        EXPECT_TRUE(store.SetInt("int.min", std::numeric_limits<int>::min()));
        store.SetInt("int.max", std::numeric_limits<int>::max());
        store.SetInt(trickyKey, 42);
        for (size_t i = 0; i < std::size(floats); ++i)
            store.SetFloat("f" + std::to_string(i), floats[i]);
        for (size_t i = 0; i < std::size(strings); ++i)
            store.SetString("s" + std::to_string(i), strings[i]);
    }
    PreferenceStore store(dir.string());
    EXPECT_EQ(store.GetInt("int.min"), std::numeric_limits<int>::min());
    EXPECT_EQ(store.GetInt("int.max"), std::numeric_limits<int>::max());
    EXPECT_EQ(store.GetInt(trickyKey), 42);
    // Compares bits, not values: NaN is unequal to itself, and -0.0f equals 0.0f, so a plain
    // comparison would fail on the first and miss a lost sign on the second.
    for (size_t i = 0; i < std::size(floats); ++i)
        EXPECT_EQ(std::bit_cast<std::uint32_t>(store.GetFloat("f" + std::to_string(i))),
                  std::bit_cast<std::uint32_t>(floats[i]))
            << "float " << i;
    // The default "absent" is none of the stored texts, so a lost key cannot pass for a stored
    // value.
    for (size_t i = 0; i < std::size(strings); ++i)
        EXPECT_EQ(store.GetString("s" + std::to_string(i), "absent"), strings[i]) << "string " << i;
    // 3 ints, 6 floats and 5 strings make 14 entries. A key or text run as SQL, or two keys
    // falling together, would change the count.
    EXPECT_EQ(store.Snapshot().size(), 3 + std::size(floats) + std::size(strings));
}

TEST_F(PreferenceStoreTest, TypeRulesAndDeletion) {
    PreferenceStore store(dir.string());
    store.SetString("k", "12");
    EXPECT_EQ(store.GetInt("k", 7), 7);  // a string is never read as a number
    EXPECT_EQ(store.GetFloat("k", 1.5f), 1.5f);
    store.SetInt("k", 3);  // replaces the string and its type
    EXPECT_EQ(store.GetInt("k"), 3);
    EXPECT_EQ(store.GetString("k", "none"), "none");
    EXPECT_EQ(store.GetFloat("k", 2.5f), 2.5f);
    // The third type in turn: a key has one value and one type, the last written, and the getters
    // of the other types answer with their default.
    store.SetFloat("k", 0.25f);
    EXPECT_EQ(store.GetInt("k", -1), -1);
    EXPECT_EQ(store.GetFloat("k"), 0.25f);

    EXPECT_EQ(store.GetInt("missing", 9), 9);
    EXPECT_FALSE(store.HasKey("missing"));
    store.SetInt("other", 1);
    EXPECT_TRUE(store.HasKey("k"));
    EXPECT_TRUE(store.DeleteKey("k"));
    EXPECT_FALSE(store.HasKey("k"));
    EXPECT_TRUE(store.HasKey("other"));
    // Deleting an absent key counts as success: the result tells whether the deletion went
    // through, not whether there was something to delete.
    EXPECT_TRUE(store.DeleteKey("never-there"));
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("other"));
    EXPECT_TRUE(store.Snapshot().empty());
}

TEST_F(PreferenceStoreTest, SnapshotIsSortedWithTypedValues) {
    PreferenceStore store(dir.string());
    store.SetString("zeta", "z");
    store.SetInt("alpha", -4);
    store.SetFloat("Mid", 0.5f);
    auto snap = store.Snapshot();
    ASSERT_EQ(snap.size(), 3u);
    EXPECT_EQ(snap[0].first, "Mid");  // bytewise: upper case first
    // 0.5 is exact as float and as double, so the comparison holds; 0.1f widened to double would
    // not equal 0.1.
    EXPECT_EQ(snap[0].second, nlohmann::json(0.5));
    EXPECT_EQ(snap[1].first, "alpha");
    // Checked apart from the value, because the JSON library treats -4 and -4.0 as equal.
    EXPECT_TRUE(snap[1].second.is_number_integer());
    EXPECT_EQ(snap[1].second, -4);
    EXPECT_EQ(snap[2].second, "z");
}

TEST_F(PreferenceStoreTest, DamagedStoreIsKeptAsideAndReplaced) {
    // A file that was never a database, and a real store with a wrecked page.
    auto garbage = [](const fs::path& file) { WriteAll(file, std::string(5000, 'x')); };
    // Builds a real store and then overwrites part of it. The inner block closes the store first,
    // so the bytes read afterwards are the finished file.
    auto wreckPage = [](const fs::path& file) {
        {
            PreferenceStore store(file.parent_path().string());
            // 400 values of 100 bytes are about 40 KB, well above the three 4096-byte blocks the
            // size check asks for.
            for (int i = 0; i < 400; ++i)
                store.SetString("key" + std::to_string(i), std::string(100, 'a' + i % 26));
        }
        std::string bytes = ReadAll(file);
        ASSERT_GT(bytes.size(), 3 * 4096u);
        // Overwrites bytes 4104 to 8191. The first 4096 bytes stay as they were, so the file still
        // starts with a valid SQLite header and the damage lies further in.
        for (size_t i = 4096 + 8; i < 2 * 4096; ++i) bytes[i] = static_cast<char>(0xA5);
        WriteAll(file, bytes);
    };
    // Sound databases, but not our store.
    auto foreign = [](const char* sql) {
        // Captures the pointer by value. It points to a string literal, so it stays valid after
        // foreign has returned.
        return [sql](const fs::path& file) {
            // In the second round the replacement store is already here; sqlite3_open would open
            // it and add to it instead of starting a new database.
            fs::remove(file);
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        };
    };
    auto otherLayout = foreign("CREATE TABLE prefs(a, b); INSERT INTO prefs VALUES(1, 2)");
    auto indexNamedPrefs = foreign("CREATE TABLE t(a); CREATE INDEX prefs ON t(a)");
    // Another program's database must not be given our table.
    auto otherProgram = foreign("CREATE TABLE contacts(name, phone); INSERT INTO contacts VALUES('a', 1)");
    // A store cut to nothing (a file system's repair, a copy gone wrong).
    auto emptied = [](const fs::path& file) { WriteAll(file, ""); };
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> damage;
    } cases[] = {{"not a database", garbage}, {"wrecked page", wreckPage}, {"other layout", otherLayout},
                 {"index named prefs", indexNamedPrefs}, {"another program's database", otherProgram},
                 {"empty file", emptied}};

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrefsDir d;
        fs::path file = d.path / "prefs.db";
        // Damages the same folder twice. The second file must go to broken-2, leaving broken-1
        // from the first round in place.
        for (int n = 1; n <= 2; ++n) {
            Log::Reset();
            c.damage(file);
            // Read before the store opens, because opening moves the damaged file away and puts a
            // new one under its name.
            std::string damaged = ReadAll(file);
            PreferenceStore store(d.string());
            EXPECT_FALSE(store.InMemory());
            fs::path aside = d.path / ("prefs.db.broken-" + std::to_string(n));
            EXPECT_TRUE(LogHasErrorContaining(file.string(), aside.string()));
            ASSERT_TRUE(fs::exists(aside));
            EXPECT_EQ(ReadAll(aside), damaged);  // kept byte for byte for support
            EXPECT_NE(store.Notice().find(aside.filename().string()), std::string::npos) << store.Notice();
            // The wrecked page case wrote key1 before the damage; the replacement starts without
            // it.
            EXPECT_FALSE(store.HasKey("key1"));
            EXPECT_TRUE(store.SetInt("fresh", n));
            EXPECT_EQ(store.GetInt("fresh"), n);
        }
        PreferenceStore reopened(d.string());
        // The log was last cleared at the start of round two, so a broken-3 in it could only come
        // from this opening: the replacement must be accepted as a sound store.
        EXPECT_FALSE(LogHasErrorContaining("broken-3"));
    }
}

TEST_F(PreferenceStoreTest, UnusableFolderFallsBackToMemory) {
    // A path below a regular file can never become a folder, not even for root, whom permissions
    // would not stop.
    fs::path notAFolder = dir.path / "file";
    WriteAll(notAFolder, "x");
    PreferenceStore store((notAFolder / "data").string());
    EXPECT_TRUE(store.InMemory());
    EXPECT_TRUE(LogHasErrorContaining((notAFolder / "data").string(), "memory"));
    EXPECT_TRUE(store.SetString("still", "works"));
    EXPECT_EQ(store.GetString("still"), "works");
    // The file that stood in the way must not be replaced or changed.
    EXPECT_EQ(ReadAll(notAFolder), "x");
}

TEST_F(PreferenceStoreTest, FacadeReopensTheSameFolder) {
    EXPECT_TRUE(Preferences::Open(dir.string()));
    EXPECT_TRUE(Preferences::IsOpen());
    Preferences::SetInt("n", 5);
    Preferences::Close();
    EXPECT_FALSE(Preferences::IsOpen());
    // Neither folder exists yet, so Open has to create both levels. Each folder has its own store,
    // hence no "n" here.
    EXPECT_TRUE(Preferences::Open((dir.path / "nested" / "deeper").string()));
    EXPECT_FALSE(Preferences::HasKey("n"));
    // Opens without a Close before it: the store of the nested folder is replaced by the one that
    // holds n = 5.
    EXPECT_TRUE(Preferences::Open(dir.string()));
    EXPECT_EQ(Preferences::GetInt("n"), 5);
    Preferences::OpenInMemory();
    EXPECT_TRUE(Preferences::Store().InMemory());
    EXPECT_FALSE(Preferences::HasKey("n"));
    // The facade's store is shared by the process, so it is closed rather than left to later
    // tests.
    Preferences::Close();
}

// ---- a writer killed at random moments never damages the store ----

namespace {

// Iteration i writes its counter to slot i % 8, so the slots together show the last eight
// iterations and the highest counter is the newest one.
constexpr int kSlots = 8;

// For i = 1000 the text is "v1000:" and 200 times 'm', since 1000 % 900 = 100 and 1000 % 26 = 12.
// The checker calls this again to rebuild the text it expects.
std::string KillTestText(long i) {
    // Long and varying, so a torn write would show as a wrong length or letter.
    return "v" + std::to_string(i) + ":" +
           std::string(static_cast<size_t>(100 + i % 900), static_cast<char>('a' + i % 26));
}

// Starts by redoing iteration `from` (the newest the store already shows), so
// the store always reads as one run of the writer across all kills.
[[noreturn]] void KillTestWriter(const std::string& dir, long from, int readyFd) {
    ::alarm(20);  // never outlive a parent that died
    // Opened after the fork, in the child: an SQLite connection must not be carried into a forked
    // process.
    PreferenceStore store(dir);
    // Sent once the store is open, so the parent's random delay covers the writes and not the
    // start-up.
    char ready = 1;
    (void)!::write(readyFd, &ready, 1);
    for (long i = from;; ++i) {
        // The order int, string, float is what ExpectConsistentWithWriter relies on: a newer
        // string implies its int was written, a newer float implies both.
        store.SetInt("k" + std::to_string(i % kSlots), static_cast<int>(i));
        store.SetString("s", KillTestText(i));
        store.SetFloat("f", static_cast<float>(i) * 0.5f);
    }
}

std::string IntegrityCheck(const std::string& file) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    // Opened without the create flag, so a missing file is an error and not a new, empty database.
    // Write access lets SQLite roll back a journal the killed writer may have left.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        // The first row is "ok" for a sound database, otherwise the first problem found.
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        // Comes after the text was copied, which finalizing invalidates, and before the close,
        // which is refused while a statement is open.
        sqlite3_finalize(s);
    }
    // Also needed after a failed open, since SQLite usually hands out a handle even then.
    sqlite3_close(db);
    return result;
}

// The writer's iterations run in order; each key must hold what the last
// finished write left, given the newest counter seen in the slots, which is
// returned (-1 before any write).
long ExpectConsistentWithWriter(PreferenceStore& store) {
    long newest = -1;
    for (int j = 0; j < kSlots; ++j)
        if (store.HasKey("k" + std::to_string(j)))
            newest = std::max<long>(newest, store.GetInt("k" + std::to_string(j), -100));
    for (int j = 0; j < kSlots; ++j) {
        // The largest number up to newest that belongs to slot j. With newest = 10, k2 holds 10,
        // k3 holds 10 - 7 = 3 and k7 holds 7. Adding kSlots corrects the negative remainder when j
        // > newest: newest = 2, j = 5 gives 2 - 5 = -3, a slot not yet written.
        long expected = newest - (((newest - j) % kSlots) + kSlots) % kSlots;
        std::string key = "k" + std::to_string(j);
        if (expected < 0)
            EXPECT_FALSE(store.HasKey(key)) << key;
        else
            EXPECT_EQ(store.GetInt(key, -100), expected) << key;
    }
    if (newest < 0) {
        EXPECT_FALSE(store.HasKey("s"));
        EXPECT_FALSE(store.HasKey("f"));
        return newest;
    }
    std::string s = store.GetString("s", "<absent>");
    bool stringDone = s == KillTestText(newest);
    // The kill fell between the int and the string, so the string is still that of the iteration
    // before, or absent if there was none.
    if (!stringDone) {
        if (newest == 0)
            EXPECT_FALSE(store.HasKey("s"));
        else
            EXPECT_EQ(s, KillTestText(newest - 1));
    }
    // The writer's floats are never negative, so -1 stands for an absent key.
    float f = store.GetFloat("f", -1.0f);
    float floatPrev = newest == 0 ? -1.0f : static_cast<float>(newest - 1) * 0.5f;
    // With newest = 6 and its string in place, the float is 2.5 or 3. With the string of 5, the
    // float write was not reached and it must be 2.5.
    if (stringDone)
        EXPECT_TRUE(f == floatPrev || f == static_cast<float>(newest) * 0.5f) << f;
    else
        EXPECT_EQ(f, floatPrev);
    return newest;
}

}  // namespace

TEST(PreferenceStoreKill, KilledWriterLeavesOldOrNewValues) {
    // A fixed seed repeats the same delays of 0 to 50 ms in each run; where the writer stands when
    // it is killed still varies.
    std::mt19937 rng(1234567);
    std::uniform_int_distribution<int> delayUs(0, 50000);
    PrefsDir dir;
    int roundsWithWrites = 0;
    long resume = 0;
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        // No store is open in the parent here: the one from the round before was destroyed with
        // its loop body.
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            // Does not return, so the child never runs the parent's checks below.
            KillTestWriter(dir.string(), resume, fds[1]);
        }
        ::close(fds[1]);
        // Waits for the writer to open its store. The parent has closed its own write end, so if
        // the child dies early the read ends instead of blocking forever.
        char ready = 0;
        (void)!::read(fds[0], &ready, 1);
        ::close(fds[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        ::kill(child, SIGKILL);
        // Waiting until the child is gone also means its file locks are released before the checks
        // open the database.
        int status = 0;
        ::waitpid(child, &status, 0);
        // A crash, or the writer's own alarm, ends it with another signal and fails here.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "writer ended early";

        // Runs before the store is opened, because opening would move a damaged file aside and
        // hide it.
        ASSERT_EQ(IntegrityCheck((dir.path / "prefs.db").string()), "ok");
        Log::Reset();
        PreferenceStore store(dir.string());
        ASSERT_FALSE(LogHasErrorContaining("prefs.db")) << "store was judged damaged";
        ASSERT_FALSE(fs::exists(dir.path / "prefs.db.broken-1"));
        if (store.HasKey("k0")) ++roundsWithWrites;
        // The checker returns -1 when nothing was written yet; the writer then starts at 0.
        resume = std::max(ExpectConsistentWithWriter(store), 0L);
        if (round % 20 == 19) {  // also cover writes into an empty table
            store.DeleteAll();
            // The slots are empty again. Resuming at the old counter would leave the older slots
            // missing that the checker expects.
            resume = 0;
        }
    }
    EXPECT_GT(roundsWithWrites, 0) << "the writer never got to write";
}

// ---- persistent data folder and device facts ----

namespace {
class AppPathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::Reset();
        DeviceInfo::Reset();
    }
    // Puts back the process-wide path, product name and device facts, so the next test does not
    // inherit them.
    void TearDown() override {
        AppPaths::SetPersistentDataPath("");
        AppPaths::SetProductFolder(AppPaths::kUnnamedProduct);
        DeviceInfo::Reset();
    }
    PrefsDir dir;
};
}  // namespace

TEST_F(AppPathsTest, DefaultFolderFollowsXdgThenHomeAndIsCreated) {
    std::string xdg = (dir.path / "xdg").string();
    std::string home = (dir.path / "home").string();
    // The folder is the one the application names, not one the engine knows.
    AppPaths::SetProductFolder("some-product");
    // XDG_DATA_HOME counts when it is an absolute path; empty, relative or unset, the folder goes
    // below HOME.
    struct Case {
        const char* xdg;
        std::string expected;
    } cases[] = {{xdg.c_str(), xdg + "/some-product"},
                 {"", home + "/.local/share/some-product"},
                 {"relative/dir", home + "/.local/share/some-product"},
                 {nullptr, home + "/.local/share/some-product"}};
    EnvGuard homeGuard("HOME", home.c_str());
    for (const auto& c : cases) {
        // Lives for one case, so the variable is restored before the next case sets its own.
        EnvGuard xdgGuard("XDG_DATA_HOME", c.xdg);
        AppPaths::SetPersistentDataPath("");
        EXPECT_EQ(AppPaths::PersistentDataPath(), c.expected);
        EXPECT_TRUE(fs::is_directory(c.expected));
        EXPECT_TRUE(AppPaths::PersistentDataPathUsable());
    }
    // A path set explicitly wins over the environment. It is reported without its trailing slash,
    // and missing parents are created.
    AppPaths::SetPersistentDataPath((dir.path / "opt" / "data/").string());
    EXPECT_EQ(AppPaths::PersistentDataPath(), (dir.path / "opt" / "data").string());
    EXPECT_TRUE(fs::is_directory(dir.path / "opt" / "data"));
}

TEST_F(AppPathsTest, AProductFolderThatIsNotOneFolderNameIsRefused) {
    std::string home = (dir.path / "home").string();
    EnvGuard homeGuard("HOME", home.c_str());
    EnvGuard xdgGuard("XDG_DATA_HOME", nullptr);
    for (const char* bad : {"", "..", "a/b", "/abs"}) {
        // A valid name is set first, so the refused one must lead to the unnamed product's folder
        // and not leave the earlier name in force.
        AppPaths::SetProductFolder("some-product");
        AppPaths::SetProductFolder(bad);
        EXPECT_EQ(AppPaths::PersistentDataPath(), home + "/.local/share/" + AppPaths::kUnnamedProduct) << bad;
        EXPECT_TRUE(LogHasErrorContaining("is not a folder name for the product's data")) << bad;
    }
}

TEST_F(AppPathsTest, FolderThatCannotBeMadeIsReported) {
    WriteAll(dir.path / "plain", "x");
    std::string bad = (dir.path / "plain" / "sub").string();
    AppPaths::SetPersistentDataPath(bad);
    // The path is still reported as it was set; that it cannot be used is told by
    // PersistentDataPathUsable and the log.
    EXPECT_EQ(AppPaths::PersistentDataPath(), bad);
    EXPECT_FALSE(AppPaths::PersistentDataPathUsable());
    EXPECT_TRUE(LogHasErrorContaining(bad));
    std::string id = DeviceInfo::UniqueIdentifier();  // still usable for this run
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(DeviceInfo::UniqueIdentifier(), id);
}

TEST_F(AppPathsTest, DeviceIdIsMadeOnceAndKeptInTheFolder) {
    std::string a = (dir.path / "a").string();
    AppPaths::SetPersistentDataPath(a);
    std::string id = DeviceInfo::UniqueIdentifier();
    ASSERT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(ReadAll(fs::path(a) / "device-id"), id + "\n");

    // Drops the id held in memory, so the next call has to take it from the file.
    DeviceInfo::Reset();  // as on the next run
    EXPECT_EQ(DeviceInfo::UniqueIdentifier(), id);

    // No Reset here: changing the folder alone must be enough to get that folder's id.
    AppPaths::SetPersistentDataPath((dir.path / "b").string());
    std::string other = DeviceInfo::UniqueIdentifier();
    EXPECT_NE(other, id);

    // A file that holds no valid id is overwritten with a new one rather than returned.
    WriteAll(fs::path(a) / "device-id", "not-an-id\n");
    AppPaths::SetPersistentDataPath(a);
    DeviceInfo::Reset();
    std::string replaced = DeviceInfo::UniqueIdentifier();
    EXPECT_EQ(replaced.size(), 32u);
    EXPECT_EQ(ReadAll(fs::path(a) / "device-id"), replaced + "\n");

    // An id set by hand is returned as it is, ahead of the one in the folder.
    DeviceInfo::SetUniqueIdentifier("");
    EXPECT_EQ(DeviceInfo::UniqueIdentifier(), "");
}

TEST_F(AppPathsTest, LanguageModelAndSystem) {
    // The language is the part before the territory and encoding: "de_DE.UTF-8" gives "de". LC_ALL
    // wins over LANG, and "C", "POSIX" or nothing set give "en".
    struct Case {
        const char* lcAll;
        const char* lang;
        const char* expected;
    } cases[] = {{nullptr, "de_DE.UTF-8", "de"}, {nullptr, "pt_BR", "pt"},
                 {nullptr, "C", "en"},           {nullptr, "POSIX", "en"},
                 {nullptr, nullptr, "en"},       {"fr_FR.UTF-8", "de_DE", "fr"}};
    // LC_MESSAGES ranks between LC_ALL and LANG, so a value from the machine running the test
    // could override the LANG cases.
    EnvGuard messages("LC_MESSAGES", nullptr);
    for (const auto& c : cases) {
        EnvGuard lcAll("LC_ALL", c.lcAll);
        EnvGuard lang("LANG", c.lang);
        // Forgets the language found for the case before, so this one is read from the changed
        // environment.
        DeviceInfo::Reset();
        EXPECT_EQ(DeviceInfo::Language(), c.expected) << (c.lang ? c.lang : "(unset)");
    }
    EXPECT_EQ(DeviceInfo::Model(), "Desktop");
    EXPECT_FALSE(DeviceInfo::OperatingSystem().empty());
    DeviceInfo::SetLanguage("ja");
    DeviceInfo::SetModel("Phone");
    EXPECT_EQ(DeviceInfo::Language(), "ja");
    EXPECT_EQ(DeviceInfo::Model(), "Phone");
}
