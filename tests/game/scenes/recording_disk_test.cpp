// A recording the disk will not take: the game plays on, the log says why,
// and no empty file is left to pass for a recording.

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/log.h"
#include "game/scenes/game_app.h"
#include "temp_dir.h"

namespace pellix::testing {
namespace {

namespace fs = std::filesystem;

// Drives a headless GameApp whose recording goes to a path that cannot take the bytes, then
// searches the engine log for an error naming that path. Each test resets the log before it builds
// the app, so a match comes from that run. Five frames are stepped before the checks are made.
bool LoggedError(const std::string& part) {
    for (const auto& l : engine::Log::All())
        if (l.level == engine::LogLevel::Error && l.text.find(part) != std::string::npos) return true;
    return false;
}

GameOptions Options(const TempDir& dir, const std::string& recordPath) {
    GameOptions o;
    o.headless = true;
    o.seed = 5;
    o.dataDir = (dir / "data").string();
    o.recordPath = recordPath;
    return o;
}

TEST(RecordingDisk, ADeviceThatIsAlwaysFullRecordsNothingAndSaysSo) {
    TempDir dir{"pellix-recording-full"};
    engine::Log::Reset();
    GameApp app(Options(dir, "/dev/full"));
    for (int i = 0; i < 5; ++i) app.Frame(GameApp::kHeadlessFrame);
    EXPECT_TRUE(LoggedError("cannot write the recording /dev/full"));
    EXPECT_NE(app.board(), nullptr) << "the game plays on";
    EXPECT_FALSE(app.FinishRecording());
}

TEST(RecordingDisk, AFullFileSystemLeavesNoEmptyRecording) {
    TempDir dir{"pellix-recording-tmpfs"};
    const fs::path small = dir / "small";
    fs::create_directories(small);
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
    // Locals are destroyed in reverse order, so the app goes first, then this unmount, and TempDir
    // last, once nothing is mounted inside it. MNT_DETACH lets the unmount go through even if a
    // file there is still open.
    struct Unmount {
        std::string at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{small.string()};
    {
        std::ofstream filler(small / "filler", std::ios::binary);
        std::string block(4096, 'f');
        // Flushing each block makes a full disk show at once instead of leaving bytes in the
        // stream's buffer. With 64k and 4096-byte blocks, at most 16 fit before the loop ends.
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
        }
    }
    const fs::path last = small / "replays" / "last.pxr";
    engine::Log::Reset();
    GameApp app(Options(dir, last.string()));
    for (int i = 0; i < 5; ++i) app.Frame(GameApp::kHeadlessFrame);
    EXPECT_TRUE(LoggedError("cannot write the recording " + last.string()));
    EXPECT_FALSE(fs::exists(last)) << "an empty file would pass for a recording";
}

}  // namespace
}  // namespace pellix::testing
