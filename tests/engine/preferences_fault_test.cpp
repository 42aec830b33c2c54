// The preferences store under faults that are not damage: a full disk, I/O
// errors, a file that cannot be opened. Faults are injected through a SQLite
// VFS that wraps the real one, so every write of the store can be made to fail.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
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
#include "faulty_disk.h"
#include "temp_dir.h"
#include "engine/preferences.h"

using namespace engine;
using pellix::testing::FaultyDisk;
using pellix::testing::g_faults;
namespace fs = std::filesystem;

namespace {

struct FaultDir : pellix::testing::TempDir {
    FaultDir() : pellix::testing::TempDir("pellix-prefs-fault") {}
};

std::string ReadWhole(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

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
        FaultDir d;
        fs::path file = d.path / "prefs.db";
        FillStore(d.string());
        const std::string before = ReadWhole(file);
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
        EXPECT_EQ(ReadWhole(file), before) << "the file is untouched";
        PreferenceStore next(d.string());
        EXPECT_FALSE(next.InMemory());
        EXPECT_TRUE(next.Notice().empty());
        ExpectFilled(next);
    }
}

// Every value the game wrote to each key, the one before the writes first:
// whatever became of the writes, the file holds one of them, never a value
// from nowhere or a torn one.
struct Writes {
    std::map<std::string, std::vector<std::string>> values;
    void Start(const std::string& key, const std::string& before) { values[key] = {before}; }
    void Add(const std::string& key, const std::string& value) { values[key].push_back(value); }
    const std::string& Latest(const std::string& key) const { return values.at(key).back(); }
    void ExpectOneOfThemIn(const PreferenceStore& store) const {
        for (const auto& [key, all] : values) {
            std::string now = key == "diamond" ? std::to_string(store.GetInt(key)) : store.GetString(key);
            EXPECT_NE(std::find(all.begin(), all.end(), now), all.end()) << key << " holds " << now.substr(0, 20);
        }
    }
    void ExpectLatestIn(const PreferenceStore& store) const {
        for (const auto& [key, all] : values) {
            if (key == "diamond")
                EXPECT_EQ(std::to_string(store.GetInt(key)), all.back());
            else
                EXPECT_EQ(store.GetString(key), all.back()) << key;
        }
    }
};

Writes StartWrites() {
    Writes w;
    w.Start("diamond", "1234");
    w.Start("highestScore", "98304");
    w.Start("gameData", std::string(3000, 'b'));
    for (int i = 0; i < 40; ++i) w.Start("key" + std::to_string(i), "");
    return w;
}

// The disk fills up, or writes fail, while the game writes. Nothing stored
// before is lost, and nothing written is lost while the game runs: every read
// answers the latest value, the failure is said in the notice, and once the
// disk takes writes again all of it reaches the file. When it never does, the
// file holds, for each key, a value the game wrote.
TEST(PreferenceStoreFaults, WritesRefusedAfterOpeningAreKeptAndWrittenWhenTheDiskTakesThemAgain) {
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
    for (bool spaceComesBack : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (spaceComesBack ? ", then space comes back" : ", for good"));
            FaultDir d;
            FillStore(d.string());
            Writes writes = StartWrites();
            int coins = 1234;
            FaultyDisk disk;
            int refused = 0;
            {
                PreferenceStore store(d.string());
                ASSERT_FALSE(store.InMemory()) << "the faults start after opening";
                g_faults.budget = c.budget;
                g_faults.everyNth = c.everyNth;
                for (int i = 0; i < 300; ++i) {
                    std::string key = "key" + std::to_string(i % 40);
                    std::string value(200 + i % 7 * 300, static_cast<char>('a' + i % 26));
                    writes.Add(key, value);
                    if (!store.SetString(key, value)) ++refused;
                    writes.Add("diamond", std::to_string(++coins));
                    if (!store.SetInt("diamond", coins)) ++refused;
                    EXPECT_EQ(store.GetString(key), value) << i;
                    EXPECT_EQ(store.GetInt("diamond"), coins) << i;
                    if (store.HasPending()) {
                        EXPECT_NE(store.Notice().find("cannot be saved right now"), std::string::npos);
                    }
                }
                EXPECT_GT(refused, 0);
                if (spaceComesBack) {
                    g_faults.budget = -1;
                    g_faults.everyNth = 0;
                    EXPECT_TRUE(store.RetryPending());
                    EXPECT_FALSE(store.HasPending());
                    EXPECT_EQ(store.Notice(), "Progress is saved again.");
                } else {
                    EXPECT_TRUE(store.HasPending() || c.everyNth > 0);
                }
            }
            EXPECT_GT(g_faults.failed, 0) << "the fault never struck";
            g_faults.budget = -1;
            g_faults.everyNth = 0;
            Log::Reset();
            PreferenceStore after(d.string());
            ASSERT_FALSE(after.InMemory()) << LastLine();
            if (spaceComesBack)
                writes.ExpectLatestIn(after);
            else
                writes.ExpectOneOfThemIn(after);
            for (const auto& entry : fs::directory_iterator(d.path))
                EXPECT_EQ(entry.path().string().find("broken"), std::string::npos) << entry.path();
        }
    }
}

// Deletions and a deletion of everything wait with the rest, in their order.
TEST(PreferenceStoreFaults, DeletionsRefusedAfterOpeningKeepTheirPlace) {
    FaultDir d;
    FillStore(d.string());
    FaultyDisk disk;
    {
        PreferenceStore store(d.string());
        g_faults.budget = 0;
        EXPECT_FALSE(store.DeleteKey("gameData"));
        EXPECT_FALSE(store.HasKey("gameData"));
        EXPECT_EQ(store.GetString("gameData", "none"), "none");
        EXPECT_FALSE(store.DeleteAll());
        EXPECT_FALSE(store.SetInt("diamond", 7));
        EXPECT_EQ(store.GetString("highestScore", "gone"), "gone");
        auto snapshot = store.Snapshot();
        ASSERT_EQ(snapshot.size(), 1u);
        EXPECT_EQ(snapshot[0].first, "diamond");
        EXPECT_EQ(snapshot[0].second, 7);
        g_faults.budget = -1;
        EXPECT_TRUE(store.SetString("music", "x")) << "the next write that gets through takes the rest along";
        EXPECT_FALSE(store.HasPending());
    }
    PreferenceStore after(d.string());
    auto snapshot = after.Snapshot();
    ASSERT_EQ(snapshot.size(), 2u);
    EXPECT_EQ(after.GetInt("diamond"), 7);
    EXPECT_EQ(after.GetString("music"), "x");
}

// The same on a real file system that fills up: a small tmpfs, where the test
// may mount one (root in a container or CI machine); skipped elsewhere.
TEST(PreferenceStoreFaults, SmallFileSystemFillsUpThenSpaceIsFreed) {
    FaultDir d;
    if (::mount("tmpfs", d.string().c_str(), "tmpfs", 0, "size=384k") != 0)
        GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
    struct Unmount {
        std::string dir;
        ~Unmount() { ::umount2(dir.c_str(), MNT_DETACH); }
    } unmount{d.string()};
    const std::string data = (d.path / "data").string();
    FillStore(data);
    int coins = 1234;
    const fs::path filler = d.path / "filler";
    auto fillDisk = [&] {
        std::ofstream f(filler, std::ios::binary);
        std::string block(4096, 'f');
        while (f.write(block.data(), static_cast<std::streamsize>(block.size())) && f.flush()) {
        }
    };
    Writes writes = StartWrites();
    int refused = 0;
    {
        PreferenceStore store(data);
        ASSERT_FALSE(store.InMemory());
        fillDisk();
        for (int i = 0; i < 200; ++i) {
            std::string key = "key" + std::to_string(i % 30);
            std::string value(500 + i % 5 * 700, static_cast<char>('a' + i % 26));
            writes.Add(key, value);
            if (!store.SetString(key, value)) ++refused;
            writes.Add("diamond", std::to_string(++coins));
            store.SetInt("diamond", coins);
            EXPECT_EQ(store.GetString(key), value);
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
    writes.ExpectOneOfThemIn(after);
    for (const auto& entry : fs::directory_iterator(data))
        EXPECT_EQ(entry.path().string().find("broken"), std::string::npos) << entry.path();
}
