// A game recorded while it is played replays headless to the very same end:
// the final `state` line byte for byte.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/persistence/base64.h"
#include "script_helper.h"
#include "services/loopback_server.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int exitCode;
    std::string out, err;
};

Outcome RunBinary(const std::string& binary, const std::string& args, const fs::path& dir) {
    fs::path out = dir / "out.txt", err = dir / "err.txt";
    std::string cmd = binary + " " + args + " >'" + out.string() + "' 2>'" + err.string() + "'";
    int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, pellix::testing::ReadAll(out),
            pellix::testing::ReadAll(err)};
}

Outcome Pellix(const std::string& args, const fs::path& dir) { return RunBinary(PELLIX_BINARY, args, dir); }

/// A recording's bytes without its end line, and the frames it counts.
std::pair<std::string, long long> Unsealed(const std::string& recording) {
    std::size_t end = recording.rfind("end ");
    return {recording.substr(0, end), std::stoll(recording.substr(end + 4))};
}

/// `body` closed with the end line that matches it.
std::string Sealed(const std::string& body, long long frames) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (unsigned char c : body) h = (h ^ c) * 0x100000001b3ULL;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return body + "end " + std::to_string(frames) + " " + hex + "\n";
}

class ReplayScriptTest : public ::testing::Test {
protected:
    fs::path Write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name) << text;
        return dir_ / name;
    }
    pellix::testing::TempDir dir_{"pellix-replay-run"};
};

TEST_F(ReplayScriptTest, ARecordedGameReplaysToTheSameFinalState) {
    // A folder with a stored board and coins, so the start the game reads
    // travels with the recording; shots, merges, a pause pop-up, the
    // background and back.
    fs::path first = Write("first.txt",
                           "play\nplace 2 -1 0.5\nplace 2 -1 1.52\nplace 4 1.5 0.5\nwait 1\npause\n");
    ASSERT_EQ(Pellix("--headless --seed 3 --data-dir '" + (dir_ / "data").string() + "' --script '" +
                         first.string() + "'",
                     dir_)
                  .exitCode,
              0);
    fs::path game = Write("game.txt",
                          "pref coins 400\nplay\n"
                          "down 540 1200\nmove 640 1200\nup\nwait 1.5\n"
                          "down 540 1200\nmove 300 1200\nwait 0.5\nup\nwait 2\n"
                          "press Game OnPauseClicked\nwait 0.5\ndown 540 1500\nup\n"
                          "press Pause OnCloseClicked\nwait 1\n"
                          "pause\nresume\nwait 0.3\n"
                          "down 540 1200\nup\nwait 4\nstate\n");
    const fs::path rec = dir_ / "game.pxr";
    Outcome live = Pellix("--headless --seed 11 --data-dir '" + (dir_ / "data").string() + "' --record '" +
                          rec.string() + "' --script '" + game.string() + "'",
                      dir_);
    ASSERT_EQ(live.exitCode, 0) << live.err;
    ASSERT_FALSE(live.out.empty());

    fs::path after = Write("after.txt", "state\n");
    Outcome replayed = Pellix("--headless --replay '" + rec.string() + "' --script '" + after.string() + "'", dir_);
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    EXPECT_EQ(replayed.out, live.out);
    auto state = nlohmann::json::parse(live.out);
    EXPECT_GT(state["blocks"].size(), 3u) << "the stored board came along";
    // The id is the key of the player's saves: it stays on the device.
    const std::string idFile = pellix::testing::ReadAll(dir_ / "data" / "device-id");
    ASSERT_EQ(idFile.size(), 33u);
    const std::string text = pellix::testing::ReadAll(rec);
    EXPECT_EQ(text.find(idFile.substr(0, 32)), std::string::npos);
    EXPECT_EQ(text.find(pellix::Base64::Encode(std::vector<std::uint8_t>(idFile.begin(), idFile.end()))),
              std::string::npos);
}

// A command that acts on the game directly is kept as itself, once; one that
// reaches it through input (or only reads) is kept as that input alone, or a
// replay would apply it twice.
TEST_F(ReplayScriptTest, EachCommandIsKeptOnceAsItselfOrOnlyAsItsInput) {
    fs::path game = Write("every.txt",
                          "pref coins 400\nwait 1\npress Home OnFreeCoinClicked\nwait 0.5\nads finish\nwait 2\n"
                          "play\nwait 1\ndown 540 1500\nmove 700 1500\nup\nframes 60\nplace 3 0 1 15\nwait 1\n"
                          "key 1\nframes 10\npause\nframes 5\nresume\nprefs\nlog\nevents 2\nwait 1\nstate\n");
    const fs::path rec = dir_ / "every.pxr";
    Outcome live = Pellix("--headless --seed 4 --data-dir '" + (dir_ / "data").string() + "' --record '" +
                              rec.string() + "' --script '" + game.string() + "'",
                          dir_);
    ASSERT_EQ(live.exitCode, 0) << live.err;
    std::vector<std::string> kept, keys;
    std::istringstream words(pellix::testing::ReadAll(rec));
    for (std::string w; words >> w;) {
        if (w.rfind("c:", 0) == 0) kept.push_back(w);
        if (w.rfind("k:", 0) == 0) keys.push_back(w);
    }
    EXPECT_EQ(kept, (std::vector<std::string>{"c:pref%20coins%20400", "c:ads%20finish", "c:place%203%200%201%2015"}));
    EXPECT_EQ(keys, std::vector<std::string>{"k:1"});

    fs::path after = Write("every_after.txt", "state\n");
    Outcome replayed = Pellix("--headless --replay '" + rec.string() + "' --script '" + after.string() + "'", dir_);
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    EXPECT_EQ(replayed.out, live.out.substr(live.out.rfind('\n', live.out.size() - 2) + 1));
}

// What the remote configuration answered travels in the recording, so a
// replay needs no network (and a forged address cannot hold it up).
TEST_F(ReplayScriptTest, TheRemoteAnswerTravelsInTheRecordingAndAReplayFetchesNothing) {
    const fs::path rec = dir_ / "game.pxr";
    Outcome live;
    std::string url;
    {
        pellix::testing::LoopbackServer server(R"({"TimeBetween2IntersGeneral": 45})");
        url = server.Url();
        fs::path game = Write("game.txt", "play\ndown 540 1200\nup\nwait 1\nstate\n");
        live = Pellix("--headless --seed 5 --data-dir '" + (dir_ / "data").string() + "' --remote-config " + url +
                          " --record '" + rec.string() + "' --script '" + game.string() + "'",
                      dir_);
        ASSERT_EQ(live.exitCode, 0) << live.err;
    }
    EXPECT_EQ(nlohmann::json::parse(live.out)["remoteConfig"]["general"], 45.0);
    const std::string text = pellix::testing::ReadAll(rec);
    EXPECT_EQ(text.find(url.substr(7)), std::string::npos) << "the address stays out";

    fs::path after = Write("after.txt", "state\n");
    // The server is gone: a fetch would fail and leave the default 30.
    Outcome replayed = Pellix("--headless --replay '" + rec.string() + "' --script '" + after.string() + "'", dir_);
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    EXPECT_EQ(replayed.out, live.out);
}

// The recording of a game that crashed (or was killed) has no end line; it
// replays as far as it goes, and says so.
TEST_F(ReplayScriptTest, ARecordingWithoutItsEndLineReplaysUpToItsLastWholeLine) {
    const fs::path rec = dir_ / "game.pxr";
    fs::path game = Write("game.txt", "play\ndown 540 1200\nmove 700 1200\nup\nwait 2\nstate\n");
    Outcome live = Pellix("--headless --seed 8 --data-dir '" + (dir_ / "data").string() + "' --record '" +
                              rec.string() + "' --script '" + game.string() + "'",
                          dir_);
    ASSERT_EQ(live.exitCode, 0) << live.err;
    const std::string cut = Unsealed(pellix::testing::ReadAll(rec)).first;
    std::ofstream(dir_ / "cut.pxr", std::ios::binary) << cut;

    fs::path after = Write("after.txt", "state\n");
    Outcome replayed =
        Pellix("--headless --replay '" + (dir_ / "cut.pxr").string() + "' --script '" + after.string() + "'", dir_);
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    EXPECT_NE(replayed.err.find("cut short"), std::string::npos) << replayed.err;
    EXPECT_EQ(replayed.out, live.out);
}

TEST_F(ReplayScriptTest, AGameOnAnotherScreenShapeReplaysOnThatShape) {
    // Begun on a wide window, carried on as a tall phone: the booster sits at
    // the bottom of the tall layout, far below where a 9:16 screen ends.
    fs::path game = Write("game.txt",
                          "screen 720 960\nplay\n"
                          "down 720 1200\nmove 820 1200\nup\nwait 1.5\n"
                          "screen 540 1170\nwait 0.2\n"
                          "down 540 1500\nmove 440 1500\nup\nwait 1.5\n"
                          "press Game OnButtonHammerClicked\nwait 0.5\nstate\n");
    const fs::path rec = dir_ / "game.pxr";
    Outcome live = Pellix("--headless --seed 5 --data-dir '" + (dir_ / "data").string() + "' --record '" +
                              rec.string() + "' --script '" + game.string() + "'",
                          dir_);
    ASSERT_EQ(live.exitCode, 0) << live.err;
    auto state = nlohmann::json::parse(live.out);
    ASSERT_EQ(state["popups"], nlohmann::json::array({"BoosterHammer"})) << live.out;

    fs::path after = Write("after.txt", "state\n");
    Outcome replayed = Pellix("--headless --replay '" + rec.string() + "' --script '" + after.string() + "'", dir_);
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    EXPECT_EQ(replayed.out, live.out);
}

// The bot plays through its pop-ups by tapping them, as a player would, so a
// game it records is a game a replay can play again.
TEST_F(ReplayScriptTest, ABotGameOfHundredsOfShotsReplaysToTheSameFinalState) {
    const fs::path rec = dir_ / "bot.pxr";
    Outcome bot = RunBinary(PELLIX_BOT, "--seed 4 --max-shots 300 --coins 150 --state --record '" + rec.string() + "'", dir_);
    ASSERT_EQ(bot.exitCode, 0) << bot.err;
    std::istringstream lines(bot.out);
    std::string summary, state;
    std::getline(lines, summary);
    std::getline(lines, state);
    EXPECT_GE(nlohmann::json::parse(summary)["shots"].get<int>(), 200) << summary;

    fs::path after = Write("after.txt", "state\n");
    Outcome replayed = Pellix("--headless --replay '" + rec.string() + "' --script '" + after.string() + "'", dir_);
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    EXPECT_EQ(replayed.out, state + "\n");
}

TEST_F(ReplayScriptTest, ABadRecordingIsRefusedBeforeAnythingRuns) {
    fs::path empty = Write("empty.pxr", "");
    Outcome r = Pellix("--headless --replay '" + empty.string() + "'", dir_);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("empty"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
    r = Pellix("--headless --replay '" + (dir_ / "missing.pxr").string() + "'", dir_);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("cannot read"), std::string::npos) << r.err;

    // A whole, well-sealed recording that carries a runner command the
    // recorder never writes: `shot FILE` would write anywhere.
    const fs::path rec = dir_ / "game.pxr";
    fs::path game = Write("game.txt", "play\nwait 0.2\n");
    ASSERT_EQ(Pellix("--headless --data-dir '" + (dir_ / "data").string() + "' --record '" + rec.string() +
                         "' --script '" + game.string() + "'",
                     dir_)
                  .exitCode,
              0);
    auto [body, frames] = Unsealed(pellix::testing::ReadAll(rec));
    const fs::path victim = dir_ / "victim.txt";
    std::ofstream(dir_ / "forged.pxr", std::ios::binary)
        << Sealed(body + "f 16667 c:shot%20" + victim.string() + "\n", frames + 1);
    r = Pellix("--headless --replay '" + (dir_ / "forged.pxr").string() + "'", dir_);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find("is not one a recording holds"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(victim));
}

}  // namespace
