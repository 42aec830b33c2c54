// A replay without a data folder of its own plays in a temporary one, which
// goes away however the run ends: also when it crashes, and a run killed
// outright has its folder removed by the next replay.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "app/replay_runner.h"
#include "game/core/services.h"
#include "game/scenes/game_app.h"
#include "temp_dir.h"

namespace pellix::testing {
namespace {

namespace fs = std::filesystem;

class ReplayFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Only this test's folders, in a temporary folder of its own.
        const char* old = std::getenv("TMPDIR");
        oldTmp_ = old ? old : "";
        hadTmp_ = old != nullptr;
        ::setenv("TMPDIR", tmp_.string().c_str(), 1);

        GameOptions o;
        o.headless = true;
        o.seed = 3;
        o.dataDir = (data_.path / "game").string();
        o.recordPath = (data_.path / "game.pxr").string();
        o.makeServices = [] { return std::make_unique<Services>(); };
        {
            GameApp app(o);
            for (int i = 0; i < 30; ++i) app.Frame(GameApp::kHeadlessFrame);
            ASSERT_TRUE(app.FinishRecording());
        }
        std::ifstream file(o.recordPath, std::ios::binary);
        std::string error;
        replay_ = ReplayFormat::Read(file, PELLIX_VERSION, error);
        ASSERT_TRUE(replay_) << error;
    }
    void TearDown() override {
        if (hadTmp_)
            ::setenv("TMPDIR", oldTmp_.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    std::vector<std::string> ReplayFolders() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(tmp_.path))
            if (e.path().filename().string().rfind("pellix-replay-", 0) == 0) out.push_back(e.path().filename());
        return out;
    }
    /// `crash`: the replayed game fails while it boots.
    int Replay(bool crash = false) {
        std::ostringstream out, err;
        GameOptions o;
        ReplayRunner::ServicesMaker maker = [crash](const GameOptions&) {
            return [crash]() -> std::unique_ptr<Services> {
                if (crash) throw std::runtime_error("a fault in the replayed game");
                return std::make_unique<Services>();
            };
        };
        return ReplayRunner::Run(*replay_, o, "", {}, out, err, maker);
    }

    TempDir tmp_{"pellix-replay-folder"};
    TempDir data_{"pellix-replay-folder-data"};
    std::string oldTmp_;
    bool hadTmp_ = false;
    std::optional<pellix::Replay> replay_;
};

TEST_F(ReplayFolderTest, ARunThatCrashesLeavesNoFolderBehind) {
    EXPECT_EQ(Replay(), 0);
    EXPECT_TRUE(ReplayFolders().empty());
    EXPECT_THROW(Replay(/*crash=*/true), std::runtime_error);
    EXPECT_TRUE(ReplayFolders().empty());
}

TEST_F(ReplayFolderTest, TheFolderOfARunKilledOutrightGoesWithTheNextReplay) {
    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);  // a process that is gone
    const fs::path dead = tmp_.path / ("pellix-replay-" + std::to_string(child) + "-AbCdEf");
    const fs::path alive = tmp_.path / ("pellix-replay-" + std::to_string(::getppid()) + "-GhIjKl");
    for (const fs::path& p : {dead, alive}) {
        fs::create_directories(p / "replays");
        std::ofstream(p / "prefs.db") << "x";
    }
    EXPECT_EQ(Replay(), 0);
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_TRUE(fs::exists(alive)) << "a replay still running keeps its folder";
}

}  // namespace
}  // namespace pellix::testing
