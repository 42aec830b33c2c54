// The preferences store under faults that are not damage: a full disk, I/O
// errors, a file that cannot be opened. Faults are injected through a SQLite
// VFS that wraps the real one, so every write of the store can be made to fail.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>

#include <cstring>
#include <functional>
#include <vector>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "engine/log.h"
#include "temp_dir.h"
#include "engine/preferences.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

struct TempDir : pellix::testing::TempDir {
    TempDir() : pellix::testing::TempDir("pellix-prefs-fault") {}
};

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// ---- a VFS that forwards to the real one and fails writes on demand ----

struct Faults {
    // Writes fail once this many bytes have been written (a disk that fills).
    long long budget = -1;
    // Every n-th write fails with an I/O error (0: never).
    int everyNth = 0;
    long long written = 0;
    long long writes = 0;
    long long failed = 0;
};
Faults g_faults;
sqlite3_vfs* g_real = nullptr;

struct ShimFile {
    sqlite3_file base;
    sqlite3_file* real;  // lives right after this struct
    bool shmMapped;
};

bool DiskFull() { return g_faults.budget >= 0 && g_faults.written >= g_faults.budget; }

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->real; }

int ShimWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    ++g_faults.writes;
    if (g_faults.everyNth > 0 && g_faults.writes % g_faults.everyNth == 0) {
        ++g_faults.failed;
        return SQLITE_IOERR_WRITE;
    }
    if (g_faults.budget >= 0 && g_faults.written + amount > g_faults.budget) {
        ++g_faults.failed;
        return SQLITE_FULL;
    }
    g_faults.written += amount;
    return Real(f)->pMethods->xWrite(Real(f), data, amount, offset);
}

int ShimClose(sqlite3_file* f) {
    int rc = Real(f)->pMethods ? Real(f)->pMethods->xClose(Real(f)) : SQLITE_OK;
    return rc;
}
int ShimRead(sqlite3_file* f, void* d, int n, sqlite3_int64 o) { return Real(f)->pMethods->xRead(Real(f), d, n, o); }
int ShimTruncate(sqlite3_file* f, sqlite3_int64 n) { return Real(f)->pMethods->xTruncate(Real(f), n); }
int ShimSync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
int ShimSize(sqlite3_file* f, sqlite3_int64* n) { return Real(f)->pMethods->xFileSize(Real(f), n); }
int ShimLock(sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); }
int ShimUnlock(sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); }
int ShimCheck(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int ShimControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int ShimSector(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int ShimDevice(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
// The WAL index file is grown outside xWrite; on a full disk making it fails
// the way the real VFS reports it.
int ShimShmMap(sqlite3_file* f, int pg, int sz, int extend, void volatile** p) {
    auto* shim = reinterpret_cast<ShimFile*>(f);
    if (extend && !shim->shmMapped && DiskFull()) {
        ++g_faults.failed;
        return SQLITE_IOERR_SHMSIZE;
    }
    int rc = Real(f)->pMethods->xShmMap(Real(f), pg, sz, extend, p);
    if (rc == SQLITE_OK && *p) shim->shmMapped = true;
    return rc;
}
int ShimShmLock(sqlite3_file* f, int off, int n, int flags) { return Real(f)->pMethods->xShmLock(Real(f), off, n, flags); }
void ShimShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShimShmUnmap(sqlite3_file* f, int del) { return Real(f)->pMethods->xShmUnmap(Real(f), del); }
int ShimFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return Real(f)->pMethods->xFetch(Real(f), o, n, p); }
int ShimUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), o, p); }

const sqlite3_io_methods kShimMethods = {
    3,         ShimClose,     ShimRead,      ShimWrite,      ShimTruncate, ShimSync,
    ShimSize,  ShimLock,      ShimUnlock,    ShimCheck,      ShimControl,  ShimSector,
    ShimDevice, ShimShmMap,   ShimShmLock,   ShimShmBarrier, ShimShmUnmap, ShimFetch,
    ShimUnfetch};

int ShimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* shim = reinterpret_cast<ShimFile*>(f);
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    shim->shmMapped = false;
    std::memset(shim->real, 0, static_cast<size_t>(g_real->szOsFile));
    int rc = g_real->xOpen(g_real, name, shim->real, flags, outFlags);
    // SQLite calls xClose only when pMethods is set.
    shim->base.pMethods = shim->real->pMethods ? &kShimMethods : nullptr;
    return rc;
}

sqlite3_vfs g_shim;

// Installs the faulty VFS as the default for the scope of a test.
struct FaultyDisk {
    FaultyDisk() {
        g_faults = {};
        g_real = sqlite3_vfs_find(nullptr);
        g_shim = *g_real;
        g_shim.zName = "pellix-faulty";
        g_shim.szOsFile = static_cast<int>(sizeof(ShimFile)) + g_real->szOsFile;
        g_shim.xOpen = ShimOpen;
        g_shim.pAppData = nullptr;
        sqlite3_vfs_register(&g_shim, 1);
    }
    ~FaultyDisk() {
        sqlite3_vfs_unregister(&g_shim);
        sqlite3_vfs_register(g_real, 1);
    }
};

std::string LastLine() {
    std::vector<LogLine> all = Log::All();
    return all.empty() ? "" : all.back().text;
}

bool LogHasError(const std::string& a, const std::string& b = "") {
    for (const auto& l : Log::All())
        if (l.level == LogLevel::Error && l.text.find(a) != std::string::npos &&
            l.text.find(b) != std::string::npos)
            return true;
    return false;
}

void FillStore(const std::string& dir) {
    PreferenceStore store(dir);
    ASSERT_FALSE(store.InMemory());
    store.SetInt("diamond", 1234);
    store.SetString("highestScore", "98304");
    store.SetString("gameData", std::string(3000, 'b'));
}

void ExpectFilled(const PreferenceStore& store) {
    EXPECT_EQ(store.GetInt("diamond"), 1234);
    EXPECT_EQ(store.GetString("highestScore"), "98304");
    EXPECT_EQ(store.GetString("gameData"), std::string(3000, 'b'));
}

}  // namespace

// A failure to open that is not damage leaves the file alone: this launch runs
// in memory and says why, and the next launch finds everything stored before.
TEST(PreferenceStoreFaults, OpenFailuresThatAreNotDamageKeepTheFile) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& file)> cause, mend;
        const char* cause_text;  // in the log
        const char* told = "cannot be opened";  // on screen
        bool readable = false;  // this launch can still show what was stored
    };
    std::vector<Case> cases = {
        {"full disk at start-up",
         [](const fs::path&) { g_faults.budget = 0; },
         [](const fs::path&) { g_faults.budget = -1; }, "disk", "storage is full", true},
        {"a folder where the file should be",
         [](const fs::path& file) {
             fs::rename(file, file.string() + ".real");
             fs::create_directory(file);
         },
         [](const fs::path& file) {
             fs::remove(file);
             fs::rename(file.string() + ".real", file);
         },
         "unable to open"},
    };
    // Another program keeps the file locked for longer than the store waits.
    static sqlite3* holder = nullptr;
    cases.push_back({"a lock held by another program",
                     [](const fs::path& file) {
                         ASSERT_EQ(sqlite3_open(file.string().c_str(), &holder), SQLITE_OK);
                         ASSERT_EQ(sqlite3_exec(holder,
                                                "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; "
                                                "CREATE TABLE other(x)",
                                                nullptr, nullptr, nullptr),
                                   SQLITE_OK);
                     },
                     [](const fs::path&) {
                         sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
                         sqlite3_close(holder);
                         holder = nullptr;
                     },
                     "locked", "in use by another program"});
    if (::geteuid() != 0) {
        // Root reads and writes whatever the permissions say.
        cases.push_back({"a file the process may not read",
                         [](const fs::path& file) { fs::permissions(file, fs::perms::none); },
                         [](const fs::path& file) {
                             fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
                         },
                         "unable to open"});
        cases.push_back({"a file the process may not write",
                         [](const fs::path& file) { fs::permissions(file, fs::perms::owner_read); },
                         [](const fs::path& file) {
                             fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
                         },
                         "not written", "read-only", true});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d;
        fs::path file = d.path / "prefs.db";
        FillStore(d.string());
        const std::string before = ReadAll(file);
        FaultyDisk disk;
        Log::Reset();
        c.cause(file);
        {
            PreferenceStore store(d.string());
            EXPECT_TRUE(store.InMemory());
            EXPECT_TRUE(LogHasError(file.string(), c.cause_text)) << LastLine();
            EXPECT_TRUE(LogHasError("left as it is", "memory"));
            EXPECT_NE(store.Notice().find("cannot be saved"), std::string::npos) << store.Notice();
            EXPECT_NE(store.Notice().find(c.told), std::string::npos) << store.Notice();
            if (c.readable) ExpectFilled(store);
            EXPECT_TRUE(store.SetInt("diamond", 5)) << "the launch goes on in memory";
        }
        for (const auto& entry : fs::directory_iterator(d.path))
            EXPECT_EQ(entry.path().string().find("broken"), std::string::npos) << entry.path();
        c.mend(file);
        EXPECT_EQ(ReadAll(file), before) << "the file is untouched";
        PreferenceStore next(d.string());
        EXPECT_FALSE(next.InMemory());
        EXPECT_TRUE(next.Notice().empty());
        ExpectFilled(next);
    }
}

// The disk fills up while the game writes, then space comes back: every value
// that was reported stored is there, every write that failed left the old
// value, and nothing stored before the fault is lost.
TEST(PreferenceStoreFaults, FullDiskAndIoErrorsLoseNothingStoredBefore) {
    struct Case {
        const char* name;
        long long budget;
        int everyNth;
    };
    const Case cases[] = {{"disk fills after 40 KB", 40 * 1024, 0},
                          {"disk fills after 150 KB", 150 * 1024, 0},
                          {"every 2nd write fails", -1, 2},
                          {"every 3rd write fails", -1, 3},
                          {"every 7th write fails", -1, 7},
                          {"every 13th write fails", -1, 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d;
        FillStore(d.string());
        std::map<std::string, std::string> expected = {{"highestScore", "98304"},
                                                       {"gameData", std::string(3000, 'b')}};
        int coins = 1234;
        FaultyDisk disk;
        g_faults.budget = c.budget;
        g_faults.everyNth = c.everyNth;
        int stored = 0, refused = 0;
        {
            PreferenceStore store(d.string());
            if (store.InMemory()) {
                // The fault hit the opening itself: nothing may have changed.
                ++refused;
            } else {
                for (int i = 0; i < 300; ++i) {
                    std::string key = "key" + std::to_string(i % 40);
                    std::string value(200 + i % 7 * 300, static_cast<char>('a' + i % 26));
                    if (store.SetString(key, value)) {
                        expected[key] = value;
                        ++stored;
                    } else {
                        ++refused;
                    }
                    if (store.SetInt("diamond", coins + 1))
                        ++coins;
                    // What the store says now is what it holds.
                    EXPECT_EQ(store.GetString(key), expected.count(key) ? expected[key] : "") << i;
                    EXPECT_EQ(store.GetInt("diamond"), coins) << i;
                }
            }
        }
        EXPECT_GT(g_faults.failed, 0) << "the fault never struck";
        EXPECT_GT(refused, 0);
        // Space is back.
        g_faults.budget = -1;
        g_faults.everyNth = 0;
        Log::Reset();
        PreferenceStore after(d.string());
        ASSERT_FALSE(after.InMemory()) << LastLine();
        EXPECT_EQ(after.GetInt("diamond"), coins);
        for (const auto& [k, v] : expected) EXPECT_EQ(after.GetString(k), v) << k;
        EXPECT_EQ(after.Snapshot().size(), expected.size() + 1) << "no key came from a failed write";
        for (const auto& entry : fs::directory_iterator(d.path))
            EXPECT_EQ(entry.path().string().find("broken"), std::string::npos) << entry.path();
        RecordProperty(c.name, std::to_string(stored) + " stored, " + std::to_string(refused) + " refused");
    }
}

// The same on a real file system that fills up: a small tmpfs, where the test
// may mount one (root in a container or CI machine); skipped elsewhere.
TEST(PreferenceStoreFaults, SmallFileSystemFillsUpThenSpaceIsFreed) {
    TempDir d;
    if (::mount("tmpfs", d.string().c_str(), "tmpfs", 0, "size=384k") != 0)
        GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
    struct Unmount {
        std::string dir;
        ~Unmount() { ::umount2(dir.c_str(), MNT_DETACH); }
    } unmount{d.string()};
    const std::string data = (d.path / "data").string();
    FillStore(data);
    std::map<std::string, std::string> expected = {{"highestScore", "98304"},
                                                   {"gameData", std::string(3000, 'b')}};
    int coins = 1234;
    const fs::path filler = d.path / "filler";
    auto fillDisk = [&] {
        std::ofstream f(filler, std::ios::binary);
        std::string block(4096, 'f');
        while (f.write(block.data(), static_cast<std::streamsize>(block.size())) && f.flush()) {
        }
    };
    int refused = 0;
    {
        PreferenceStore store(data);
        ASSERT_FALSE(store.InMemory());
        fillDisk();
        for (int i = 0; i < 200; ++i) {
            std::string key = "key" + std::to_string(i % 30);
            std::string value(500 + i % 5 * 700, static_cast<char>('a' + i % 26));
            if (store.SetString(key, value))
                expected[key] = value;
            else
                ++refused;
            if (store.SetInt("diamond", coins + 1)) ++coins;
            if (i == 100) fs::resize_file(filler, fs::file_size(filler) - 16 * 1024);  // a little room
        }
    }
    EXPECT_GT(refused, 0) << "the disk never filled";
    {
        // A launch on the full disk: in memory, the file untouched.
        fs::remove(filler);
        fillDisk();
        PreferenceStore full(data);
        EXPECT_TRUE(full.InMemory());
        EXPECT_FALSE(full.Notice().empty());
    }
    fs::remove(filler);
    PreferenceStore after(data);
    ASSERT_FALSE(after.InMemory());
    EXPECT_EQ(after.GetInt("diamond"), coins);
    for (const auto& [k, v] : expected) EXPECT_EQ(after.GetString(k), v) << k;
    for (const auto& entry : fs::directory_iterator(data))
        EXPECT_EQ(entry.path().string().find("broken"), std::string::npos) << entry.path();
}
