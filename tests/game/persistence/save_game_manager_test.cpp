/*
 * Exercises the save manager on real files in a temporary folder: fake objects register under a
 * name, Save writes their JSON, and Load hands the stored text back. A separate XOR helper reads
 * and forges the files, so the manager is not judged by its own scrambling. Manager, device id,
 * data path, cached values and log are shared by the whole process, so the fixture sets them up
 * anew around each test. Files are laid and objects registered before Load, because text is
 * matched to registered names.
 */
#include "game/persistence/save_game_manager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app_paths.h"
#include "engine/log.h"
#include "game/persistence/base64.h"
#include "game/persistence/utility.h"
#include "temp_dir.h"

using namespace pellix;
namespace fs = std::filesystem;

namespace {

// Exactly 32 characters long; the scramble test picks its lengths around the point where this key
// starts again.
constexpr const char* kDeviceId = "0123456789abcdef0123456789abcdef";

// Keeps the text of each SetData call in order, so a test notices a missing call as well as a
// repeated one. The counter is mutable because DataChanged is const.
struct FakeData : ISaveData {
    nlohmann::json record;
    std::vector<std::string> received;
    mutable int changedAsked = 0;
    explicit FakeData(nlohmann::json r = {}, bool changed = true) : record(std::move(r)) {
        dataChanged_ = changed;
    }
    nlohmann::json GetData() override { return record; }
    void SetData(const std::string& data) override { received.push_back(data); }
    void RegisterSaveData() override {}
    bool DataChanged() const override {
        ++changedAsked;
        return dataChanged_;
    }
};

// XOR is its own inverse, so the same call scrambles and unscrambles. The key repeats: with the
// 32-byte id, bytes[33] meets key[1]. The key must not be empty, or the remainder would divide by
// zero.
std::string Xor(std::string bytes, const std::string& key) {
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] ^= key[i % key.size()];
    return bytes;
}

class SaveGameManagerTest : public ::testing::Test {
protected:
    // Path and id are set before the cache is cleared, so the next fetch picks up these values and
    // not those of the test before. The log is cleared last, so that LoggedError reports what the
    // test body causes.
    void SetUp() override {
        engine::AppPaths::SetPersistentDataPath(dir_.string());
        engine::DeviceInfo::SetUniqueIdentifier(kDeviceId);
        Utility::ClearCache();
        SaveGameManager::Reset();
        engine::Log::Reset();
    }
    // The FakeData objects are locals of the test body and already destroyed here, so nothing in
    // this method may save or load through the manager.
    void TearDown() override {
        SaveGameManager::Reset();
        engine::DeviceInfo::Reset();
        engine::AppPaths::SetPersistentDataPath("");
        Utility::ClearCache();
    }

    SaveGameManager& M() { return SaveGameManager::I(); }
    fs::path Main(const char* name = SaveGameManager::MANDATORY_SAVE_NAME) { return dir_ / name; }
    fs::path Backup(const char* name = SaveGameManager::MANDATORY_SAVE_NAME) {
        return dir_ / (std::string("_") + name);
    }
    // The file as plain text, unscrambled here independently of the manager.
    std::string Plain(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return Xor(ss.str(), kDeviceId);
    }
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the next line of a test reads it.
    void WritePlain(const fs::path& p, const std::string& text) {
        std::ofstream(p, std::ios::binary | std::ios::trunc) << Xor(text, kDeviceId);
    }
    static bool LoggedError(const std::string& part = "") {
        for (const auto& l : engine::Log::All())
            if (l.level == engine::LogLevel::Error && l.text.find(part) != std::string::npos)
                return true;
        return false;
    }
    // Any entry counts, so a leftover backup or temporary file makes this false too.
    bool FolderEmpty() { return fs::is_empty(dir_); }

    pellix::testing::TempDir dir_{"pellix-save"};
};

}  // namespace

TEST_F(SaveGameManagerTest, LoadWithNoFilesGivesEmptyTextAndWritesNothing) {
    FakeData a, b, c;
    M().RegisterMandatoryData("a", &a);
    M().RegisterMandatoryData("b", &b);
    M().RegisterOptionalData("c", &c);
    M().Load(true, true);
    // Comparing with a list of one string checks the number of calls too: each object is told once
    // that nothing is stored for it.
    for (FakeData* d : {&a, &b, &c}) EXPECT_EQ(d->received, std::vector<std::string>{""});
    EXPECT_TRUE(FolderEmpty());
    EXPECT_FALSE(LoggedError());
}

TEST_F(SaveGameManagerTest, SaveWritesTheScrambledLayoutAndClearsChanges) {
    // One changed object is enough to have its whole set written: level is unchanged, yet its
    // value lands in the file beside that of coins.
    FakeData level({{"n", 1}}, false), coins(nlohmann::json::array({1, 2}), true);
    FakeData extra("text", false);
    M().RegisterMandatoryData("level", &level);
    M().RegisterMandatoryData("coins", &coins);
    M().RegisterOptionalData("extra", &extra);
    ASSERT_TRUE(M().Save(true, true, false));
    // Names come out sorted, not in order of registration: level was registered first, yet coins
    // leads. Each value is the object's JSON dumped to text and stored as a string, hence the
    // escaped quotes around n.
    EXPECT_EQ(Plain(Main()), R"({"_keys":["coins","level"],"_values":["[1,2]","{\"n\":1}"]})");
    EXPECT_GE(level.changedAsked, 1) << "every object is asked, not only up to the first change";
    EXPECT_GE(coins.changedAsked, 1);
    EXPECT_FALSE(coins.DataChanged());
    EXPECT_FALSE(fs::exists(Main(SaveGameManager::OPTIONAL_SAVE_NAME))) << "optional unchanged";

    FakeData fresh;
    M().RegisterMandatoryData("level", &fresh);  // replaces the earlier registration
    // Load matches by name, so the text saved from level now goes to fresh.
    M().Load(true, false);
    EXPECT_EQ(fresh.received, std::vector<std::string>{"{\"n\":1}"});
    EXPECT_TRUE(level.received.empty());
}

TEST_F(SaveGameManagerTest, UnchangedSetWritesNothingWhateverTheBackupFlag) {
    FakeData a({{"v", 1}}, false);
    M().RegisterMandatoryData("a", &a);
    for (bool backup : {false, true}) {
        EXPECT_TRUE(M().Save(true, true, backup));
        EXPECT_TRUE(FolderEmpty());
    }
    a.SetDataChanged(true);
    ASSERT_TRUE(M().Save(true, false, true));
    std::string first = Plain(Main());
    a.record = {{"v", 2}};  // new data, but nobody said it changed
    EXPECT_TRUE(M().Save(true, false, true));
    EXPECT_EQ(Plain(Main()), first);
    // A backup is made from a file that gets replaced. The first save had nothing to replace and
    // the second wrote nothing, so none may exist.
    EXPECT_FALSE(fs::exists(Backup()));
}

TEST_F(SaveGameManagerTest, BackupKeepsThePreviousSave) {
    FakeData a;
    M().RegisterMandatoryData("a", &a);
    // A successful save clears the change flag, so it has to be set again for each value. The
    // ASSERT leaves just this lambda when it fails; the test body runs on.
    auto saveValue = [&](int v, bool backup) {
        a.record = v;
        a.SetDataChanged(true);
        ASSERT_TRUE(M().Save(true, false, backup));
    };
    saveValue(1, true);
    EXPECT_FALSE(fs::exists(Backup()));
    saveValue(2, true);
    EXPECT_EQ(Plain(Main()), R"({"_keys":["a"],"_values":["2"]})");
    EXPECT_EQ(Plain(Backup()), R"({"_keys":["a"],"_values":["1"]})");
    // Saving without a backup replaces the main file only, so the main file goes from 2 to 3 while
    // the backup still holds 1, not 2.
    saveValue(3, false);
    EXPECT_EQ(Plain(Main()), R"({"_keys":["a"],"_values":["3"]})");
    EXPECT_EQ(Plain(Backup()), R"({"_keys":["a"],"_values":["1"]})") << "backup left alone";
    std::vector<fs::path> left(fs::directory_iterator(dir_), fs::directory_iterator{});
    EXPECT_EQ(left.size(), 2u) << "no temporary file stays behind";
}

TEST_F(SaveGameManagerTest, LoadFallsBackToTheBackup) {
    const std::string good = R"({"_keys":["a"],"_values":["from backup"]})";
    // Each case spoils the main file in its own way while the backup stays good. "main missing"
    // does nothing, because the loop has already removed the file.
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> damageMain;
    } cases[] = {
        {"main missing", [](const fs::path&) {}},
        {"main damaged", [](const fs::path& p) { std::ofstream(p) << "\x01\x02garbage"; }},
        {"main truncated", [this](const fs::path& p) { WritePlain(p, R"({"_keys":["a"],"_va)"); }},
        {"main from another device",
         [](const fs::path& p) {
             // The text is well formed but scrambled with another key, so unscrambling it with
             // this device's id does not give JSON and it counts as damaged.
             std::ofstream(p) << Xor(R"({"_keys":["a"],"_values":["x"]})", "another-device");
         }},
    };
    for (const auto& c : cases) {
        for (bool optional : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (optional ? " (optional)" : " (mandatory)"));
            const char* file = optional ? SaveGameManager::OPTIONAL_SAVE_NAME
                                        : SaveGameManager::MANDATORY_SAVE_NAME;
            fs::remove(Main(file));
            WritePlain(Backup(file), good);
            c.damageMain(Main(file));
            // Taken before Load, so the expected log entry depends on the damage laid here and not
            // on files that Load may leave. It is false just for "main missing", which is no parse
            // error.
            bool damaged = fs::exists(Main(file));
            FakeData a;
            // The object registered in the pass before is gone by now, and an error logged then
            // would satisfy the check below, so both manager and log start afresh.
            SaveGameManager::Reset();
            engine::Log::Reset();
            if (optional)
                M().RegisterOptionalData("a", &a);
            else
                M().RegisterMandatoryData("a", &a);
            M().Load(!optional, optional);
            EXPECT_EQ(a.received, std::vector<std::string>{"from backup"});
            // The optional set reports a damaged file; the mandatory set stays quiet.
            EXPECT_EQ(LoggedError("cannot parse"), optional && damaged);
        }
    }
}

TEST_F(SaveGameManagerTest, DamagedFilesWithoutGoodBackupGiveEmptyText) {
    std::ofstream(Main(SaveGameManager::OPTIONAL_SAVE_NAME)) << "not scrambled json";
    // This backup is valid JSON of the wrong shape, a list instead of an object, so a successful
    // parse alone must not be enough to accept it.
    WritePlain(Backup(SaveGameManager::OPTIONAL_SAVE_NAME), "[1,2,3]");
    WritePlain(Main(), R"({"_keys":"a","_values":[]})");
    FakeData a, b;
    // Both sets use the name "a" on purpose: each set is read from its own file, so the two
    // registrations do not collide.
    M().RegisterOptionalData("a", &a);
    M().RegisterMandatoryData("a", &b);
    M().Load(true, true);
    EXPECT_EQ(a.received, std::vector<std::string>{""});
    EXPECT_EQ(b.received, std::vector<std::string>{""});
    EXPECT_TRUE(LoggedError(SaveGameManager::OPTIONAL_SAVE_NAME));
}

TEST_F(SaveGameManagerTest, NamesPairByPositionAndUnknownNamesAreIgnored) {
    // Pairs go by index: "a" stands at 0 and 4, so "new a" replaces "old a"; "c" at 3 meets null
    // and gets empty text; "stranger" has no object and is passed over.
    WritePlain(Main(), R"({"_keys":["a","stranger","b","c","a"],)"
                       R"("_values":["old a","s","from b",null,"new a"]})");
    WritePlain(Main(SaveGameManager::OPTIONAL_SAVE_NAME), R"({"_keys":["x","y"],"_values":["1"]})");
    FakeData a, b, c, unlisted, x, y;
    M().RegisterMandatoryData("a", &a);
    M().RegisterMandatoryData("b", &b);
    M().RegisterMandatoryData("c", &c);
    M().RegisterMandatoryData("unlisted", &unlisted);
    M().RegisterOptionalData("x", &x);
    M().RegisterOptionalData("y", &y);
    M().Load(true, true);
    EXPECT_EQ(a.received, std::vector<std::string>{"new a"});  // the last pair wins
    EXPECT_EQ(b.received, std::vector<std::string>{"from b"});
    EXPECT_EQ(c.received, std::vector<std::string>{""});
    EXPECT_EQ(unlisted.received, std::vector<std::string>{""});
    EXPECT_EQ(x.received, std::vector<std::string>{"1"});
    EXPECT_EQ(y.received, std::vector<std::string>{""}) << "\"_values\" shorter than \"_keys\"";

    WritePlain(Main(), "{}");  // no arrays at all: nothing stored, not damage
    M().Load(true, false);
    // The earlier "new a" is still in the list, so the latest entry is the one to look at.
    EXPECT_EQ(a.received.back(), "");
    EXPECT_FALSE(LoggedError());
}

TEST_F(SaveGameManagerTest, ScrambleUndoesItselfAndWrapsTheKey) {
    const std::string key = kDeviceId;
    // Lengths 31, 32 and 33 lie around the 32-byte key: at 33, the last byte meets key[0] again.
    // Length 100 wraps three times and 0 must do nothing.
    for (size_t length : {0u, 1u, 31u, 32u, 33u, 100u}) {
        SCOPED_TRACE(length);
        SaveBytes data(length);
        for (size_t i = 0; i < length; ++i) data[i] = static_cast<std::uint8_t>(i * 37 + 11);
        SaveBytes scrambled = data;
        M().SimpleEncrypt(scrambled);
        for (size_t i = 0; i < length; ++i)
            ASSERT_EQ(scrambled[i], data[i] ^ static_cast<std::uint8_t>(key[i % key.size()])) << i;
        M().SimpleEncrypt(scrambled);
        EXPECT_EQ(scrambled, data);
    }

    engine::DeviceInfo::SetUniqueIdentifier("");
    // Without this the id kept from the loop above would still serve as the key.
    Utility::ClearCache();
    // XOR with zero bytes leaves the key itself visible. Six letters fill the first six bytes and
    // the seventh wraps back to 'p'.
    SaveBytes data = {0, 0, 0, 0, 0, 0, 0};
    M().SimpleEncrypt(data);
    EXPECT_EQ(data, (SaveBytes{'p', 'e', 'l', 'l', 'i', 'x', 'p'}));
}

TEST_F(SaveGameManagerTest, Base64Codec) {
    // Input lengths of 1, 2 and 3 bytes past a full group give two, one and no padding signs. The
    // last pair covers bytes above 127 and the '/' sign.
    const std::pair<std::string, std::string> vectors[] = {{"", ""},
                                                           {"f", "Zg=="},
                                                           {"fo", "Zm8="},
                                                           {"foo", "Zm9v"},
                                                           {"foob", "Zm9vYg=="},
                                                           {"fooba", "Zm9vYmE="},
                                                           {"foobar", "Zm9vYmFy"},
                                                           {"\xff\xfe", "//4="}};
    for (const auto& [plain, text] : vectors) {
        EXPECT_EQ(Base64::Encode(SaveBytes(plain.begin(), plain.end())), text);
        std::string error;
        auto decoded = Base64::Decode(text, error);
        ASSERT_TRUE(decoded) << text << ": " << error;
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), plain);
    }
    std::string error;
    EXPECT_TRUE(Base64::Decode("Zm9v\r\nYmFy", error)) << "line breaks are skipped";

    // Several of these have a length divisible by four, so length alone does not refuse them:
    // "Zg==Zg==" goes on after its padding, and "Zm9v YmF" holds a space, which is not skipped as
    // line breaks are.
    for (const char* bad : {"abc", "ab=c", "a===", "ab!d", "=abc", "Zg==Zg==", "Zm9v YmF"}) {
        SCOPED_TRACE(bad);
        // A message left from the pass before would otherwise satisfy the check that a refusal
        // gives its reason.
        error.clear();
        EXPECT_FALSE(Base64::Decode(bad, error));
        EXPECT_FALSE(error.empty());
        engine::Log::Reset();
        EXPECT_EQ(M().EncryptBase64ToString(bad), "");
        EXPECT_TRUE(LoggedError("Base64"));
    }

    // The text is longer than the key and has multi-byte UTF-8 characters, so the key must advance
    // by bytes, not by characters.
    const std::string text = "Grüße, longer than the thirty-two byte key: ✓✓✓";
    std::string encoded = M().StringToEncryptBase64(text);
    auto raw = Base64::Decode(encoded, error);
    ASSERT_TRUE(raw);
    EXPECT_EQ(std::string(raw->begin(), raw->end()), Xor(text, kDeviceId));
    EXPECT_EQ(M().EncryptBase64ToString(encoded), text);
}

TEST_F(SaveGameManagerTest, FailedWriteLeavesThePreviousSaveReadable) {
    FakeData a("first");
    M().RegisterMandatoryData("a", &a);
    ASSERT_TRUE(M().Save(true, false, true));
    const std::string first = Plain(Main());

    // Something sits where the temporary file goes: the write cannot start.
    const fs::path temp =
        dir_ / (std::string(SaveGameManager::MANDATORY_SAVE_NAME) + ".tmp-" + std::to_string(::getpid()));
    // A directory cannot be opened as a file for writing, so the save fails before any byte is
    // written.
    fs::create_directory(temp);
    a.record = "second";
    a.SetDataChanged(true);
    EXPECT_FALSE(M().Save(true, false, true));
    EXPECT_TRUE(LoggedError(".tmp"));
    EXPECT_TRUE(a.DataChanged()) << "a failed save is retried next time";
    EXPECT_EQ(Plain(Main()), first);
    EXPECT_FALSE(fs::exists(Backup())) << "the old file moves only after the new one is safe";
    fs::remove(temp);

    // The write stops half way (file size limit), in a child so the limit
    // cannot touch the test runner.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // Writing past the limit normally ends the process with SIGXFSZ. With that signal ignored
        // the write returns an error instead, whose system text is "File too large".
        struct rlimit limit = {4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        a.record = std::string(100000, 'z');
        a.SetDataChanged(true);
        // The exit code is the child's only report, as test failures noted in its memory would not
        // reach the parent. Leaving through _exit also skips the test runner's own shutdown in the
        // child.
        bool saved = SaveGameManager::I().Save(true, false, true);
        ::_exit(!saved && LoggedError("File too large") ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save should have failed with a logged error";
    EXPECT_EQ(Plain(Main()), first);
    FakeData reader;
    M().RegisterMandatoryData("a", &reader);
    M().Load(true, false);
    // The quotes belong to the stored text, because a string record is dumped as JSON before it is
    // saved.
    EXPECT_EQ(reader.received, std::vector<std::string>{"\"first\""});
}

TEST_F(SaveGameManagerTest, DeleteRemovesFilesAndRegistrations) {
    FakeData a(1), b(2);
    M().RegisterMandatoryData("a", &a);
    M().RegisterOptionalData("b", &b);
    ASSERT_TRUE(M().Save(true, true, true));
    // A second write is needed to get a backup file, since the first one had no file to keep.
    a.SetDataChanged(true);
    ASSERT_TRUE(M().Save(true, false, true));
    ASSERT_TRUE(fs::exists(Backup()));
    EXPECT_TRUE(M().DeleteSave(SaveGameManager::MANDATORY_SAVE_NAME));
    EXPECT_FALSE(fs::exists(Main()));
    EXPECT_FALSE(fs::exists(Backup()));
    EXPECT_TRUE(M().DeleteSave(SaveGameManager::MANDATORY_SAVE_NAME)) << "nothing to delete";
    M().DeleteAll();
    EXPECT_TRUE(FolderEmpty());
    EXPECT_TRUE(M().Mandatory().empty());
    EXPECT_TRUE(M().Optional().empty());

    // A folder that still has something in it cannot be removed like a file, which gives
    // DeleteSave a real failure to report.
    fs::create_directories(dir_ / "stuck" / "inside");
    EXPECT_FALSE(M().DeleteSave("stuck"));
    EXPECT_TRUE(LoggedError("stuck"));
}

TEST_F(SaveGameManagerTest, UnregisterAndNullRegistration) {
    FakeData a;
    M().RegisterMandatoryData("a", &a);
    M().RegisterOptionalData("a2", &a);
    M().RegisterOptionalData("null", nullptr);
    EXPECT_TRUE(LoggedError("null"));
    EXPECT_TRUE(M().Optional().find("null") == M().Optional().end());
    // Removal goes by object, not by name: the same object leaves both sets although it was
    // registered as "a" in one and "a2" in the other.
    M().Unregister(&a);
    EXPECT_TRUE(M().Mandatory().empty());
    EXPECT_TRUE(M().Optional().empty());
}

TEST_F(SaveGameManagerTest, SavePathAndDeviceIdAreFetchedOnce) {
    engine::DeviceInfo::Reset();  // the engine's own id, kept in the data folder
    Utility::ClearCache();
    EXPECT_EQ(Utility::GetSavePath(), dir_.string() + "/");
    std::string id = Utility::GetUDID();
    std::ifstream in(dir_ / "device-id");
    std::string stored;
    in >> stored;
    EXPECT_EQ(id, stored);

    // Both sources change after the first fetch, and the kept values must win, so that one run
    // does not switch folder or key midway.
    engine::AppPaths::SetPersistentDataPath((dir_ / "elsewhere").string());
    engine::DeviceInfo::SetUniqueIdentifier("other");
    EXPECT_EQ(Utility::GetSavePath(), dir_.string() + "/") << "kept for the run";
    EXPECT_EQ(Utility::GetUDID(), id);
}
