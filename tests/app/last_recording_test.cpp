// The window keeps the recording of its last game, and of the game before.
// A game that crashed (its recording has no end line) is the one a bug report
// needs: the next launches keep it aside instead of rotating it away.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "app/desktop.h"
#include "temp_dir.h"

namespace pellix::testing {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<fs::path> Crashed(const fs::path& folder) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().rfind("crashed-", 0) == 0) out.push_back(e.path());
    return out;
}

TEST(LastRecordingTest, AFinishedGameBecomesThePreviousOneAndACrashedOneIsKeptAside) {
    TempDir dir("pellix-last-recording");
    const fs::path replays = dir / "replays";
    const std::string finished = "pellix-replay 2\n{}\nf 16667\nend 1 0123456789abcdef\n";
    const std::string crashed = "pellix-replay 2\n{}\nf 16667\nf 16667*40\nf 166";

    std::string last = LastGameRecording(dir.string());
    EXPECT_EQ(fs::path(last), replays / "last.pxr");
    std::ofstream(last, std::ios::binary) << finished;
    LastGameRecording(dir.string());
    EXPECT_EQ(Read(replays / "previous.pxr"), finished);
    EXPECT_TRUE(Crashed(replays).empty());

    // Each of the next launches crashes, and a launch after each.
    for (int launch = 0; launch < 7; ++launch) {
        std::ofstream(last, std::ios::binary) << crashed << launch;
        LastGameRecording(dir.string());
        EXPECT_FALSE(fs::exists(last));
        EXPECT_EQ(Read(replays / "previous.pxr"), finished) << "a crash does not push the previous game out";
    }
    std::set<std::string> kept;
    for (const fs::path& p : Crashed(replays)) kept.insert(Read(p));
    EXPECT_EQ(kept, (std::set<std::string>{crashed + "2", crashed + "3", crashed + "4", crashed + "5", crashed + "6"}))
        << "the last five crashes are kept";
}

}  // namespace
}  // namespace pellix::testing
