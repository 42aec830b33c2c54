// The scratch folder every suite uses: unique, and gone with its contents.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "temp_dir.h"

namespace fs = std::filesystem;
using pellix::testing::TempDir;

TEST(TempDir, EachIsFreshAndGoesWithEverythingInItEvenWhatWasLockedUp) {
    fs::path kept;
    {
        TempDir a("pellix-tempdir"), b("pellix-tempdir");
        ASSERT_NE(a.path, b.path) << "suites side by side never share a folder";
        ASSERT_TRUE(fs::is_directory(a));
        EXPECT_TRUE(fs::is_empty(a));
        fs::create_directories(a / "deep" / "er");
        std::ofstream(a / "deep" / "er" / "file") << "x";
        fs::permissions(a / "deep", fs::perms::owner_read);
        fs::permissions(a.path, fs::perms::owner_read | fs::perms::owner_exec);
        kept = a.path;

        // A moved folder has one owner: the first one to go leaves it alone.
        TempDir moved = std::move(b);
        EXPECT_TRUE(b.path.empty());
        EXPECT_TRUE(fs::is_directory(moved));
    }
    EXPECT_FALSE(fs::exists(kept));
}
