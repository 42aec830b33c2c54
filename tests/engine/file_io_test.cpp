// Crash-safe whole-file writes: the target holds its old content or its new
// one, the old one can be kept aside, and a first write can be made exclusive.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/file_io.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using engine::FileIO::WriteOptions;
using engine::FileIO::WriteResult;

namespace {

// Works in a folder that starts out empty, so Names can be compared with the full list of files a
// test expects.
class FileIOTest : public ::testing::Test {
protected:
    std::string Read(const fs::path& p) {
        std::string error;
        // ReadFile has run before the fallback text is put together, so error is already filled
        // in. A failed read then shows its reason in the comparison.
        return engine::FileIO::ReadFile(p.string(), error).value_or("<unreadable: " + error + ">");
    }
    /// Nothing but the named files: no temporary left behind.
    std::vector<std::string> Names() {
        std::vector<std::string> n;
        for (const auto& e : fs::directory_iterator(dir_)) n.push_back(e.path().filename().string());
        // A folder is listed in no particular order.
        std::sort(n.begin(), n.end());
        return n;
    }
    pellix::testing::TempDir dir_{"pellix-fileio"};
};

TEST_F(FileIOTest, ReplacesWholeAndKeepsThePreviousContentWhenAsked) {
    const std::string target = (dir_ / "save").string();
    std::string error;
    ASSERT_EQ(engine::FileIO::WriteFileAtomically(target, "one", {}, error), WriteResult::Written) << error;
    WriteOptions keep;
    keep.keepPreviousAs = (dir_ / "_save").string();
    // The length is given because the text has a zero byte in it; without it the string would end
    // after "t".
    ASSERT_EQ(engine::FileIO::WriteFileAtomically(target, std::string("t\0wo", 4), keep, error),
              WriteResult::Written);
    EXPECT_EQ(Read(target), std::string("t\0wo", 4));
    EXPECT_EQ(Read(dir_ / "_save"), "one");
    EXPECT_EQ(Names(), (std::vector<std::string>{"_save", "save"}));
}

TEST_F(FileIOTest, AnExclusiveFirstWriteNeverReplaces) {
    const std::string target = (dir_ / "id").string();
    std::string error;
    WriteOptions first;
    first.onlyIfMissing = true;
    EXPECT_EQ(engine::FileIO::WriteFileAtomically(target, "mine", first, error), WriteResult::Written);
    EXPECT_EQ(engine::FileIO::WriteFileAtomically(target, "theirs", first, error), WriteResult::AlreadyThere);
    EXPECT_EQ(Read(target), "mine");
    // The refused write must clear up after itself too.
    EXPECT_EQ(Names(), std::vector<std::string>{"id"});
}

TEST_F(FileIOTest, FailuresNameThePathAndChangeNothing) {
    const std::string target = (dir_ / "save").string();
    std::string error;
    ASSERT_EQ(engine::FileIO::WriteFileAtomically(target, "kept", {}, error), WriteResult::Written);
    // A folder where the temporary goes: the write cannot start.
    fs::create_directory(target + ".tmp-" + std::to_string(::getpid()));
    EXPECT_EQ(engine::FileIO::WriteFileAtomically(target, "lost", {}, error), WriteResult::Failed);
    // The temporary's path begins with the target's, so a message naming either one passes.
    EXPECT_NE(error.find(target), std::string::npos) << error;
    EXPECT_EQ(Read(target), "kept");

    bool missing = false;
    EXPECT_FALSE(engine::FileIO::ReadFile((dir_ / "nothing").string(), error, &missing));
    EXPECT_TRUE(missing);
    // The content is 4 bytes and the limit 2: the read is refused, not cut short. missing is still
    // true from the call before, so it must also be set back.
    EXPECT_FALSE(engine::FileIO::ReadFile(target, error, &missing, 2)) << "read past its limit";
    EXPECT_FALSE(missing);
    // The parent folder does not exist and is not made for the caller.
    EXPECT_EQ(engine::FileIO::WriteFileAtomically((dir_ / "no" / "such").string(), "x", {}, error),
              WriteResult::Failed);
}

}  // namespace
