// Plays seeded games headless with a simple aiming policy and reports how
// they went: a soak test of the board and a quick way to see balance.
//
//   pellix_bot [--seed N] [--games G] [--max-shots S] [--coins C] [--record FILE] [--state]
//
// Each game runs to its end through the pop-ups, answered by tapping their
// buttons: continues with coins while it has enough, then gives up and
// restarts. The exit status is 1 when a game stalled.

#include <nlohmann/json.hpp>
#include <stdlib.h>

#include <filesystem>
#include <iostream>
#include <system_error>

#include "app/command_line.h"
#include "app/state_dump.h"
#include "engine/physics_world.h"
#include "engine/preferences.h"
#include "tools/aim_policy.h"
#include "game/scenes/game_app.h"
#include "game/board/block.h"
#include "game/audio_ui/audio_system.h"
#include "game/board/game_manager.h"
#include "game/persistence/game_data.h"
#include "game/screens/state_manager.h"

using namespace pellix;

namespace {

/// FILE.pxr → FILE-SEED.pxr.
std::string RecordingFor(const std::string& file, std::uint64_t seed) {
    std::filesystem::path p(file);
    std::string ext = p.extension().string();
    return (p.parent_path() / (p.stem().string() + "-" + std::to_string(seed) + (ext.empty() ? ".pxr" : ext)))
        .string();
}

/// The games' data, in a folder of this run's own (bots run side by side,
/// from the tests too) that goes with everything in it when the bot ends.
struct ScratchFolder {
    std::filesystem::path path;
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pellix-bot-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
};

}  // namespace


int main(int argc, char** argv) {
    CommandLine cli("Plays Pellix 3D headless with a simple aiming policy.");
    std::uint64_t seed = 1;
    int games = 1, maxShots = 2000, coins = 1000;
    cli.Add("--seed", seed, "seed of the first game");
    cli.Add("--games", games, "games to play, one seed after another");
    cli.Add("--max-shots", maxShots, "give up on a game after this many shots");
    cli.Add("--coins", coins, "coins at the start of each game, for continues")
        .Range(0, 1000000);
    std::string record;
    bool printState = false;
    cli.Add("--record", record,
            "record each game for --replay: FILE, or FILE-SEED.pxr for each game when there are several");
    cli.Flag("--state", printState, "print the game's state line after each game");
    if (std::optional<int> status = cli.Parse(argc, argv)) return *status;

    // Sounds are part of what the bot's figures measure and of what it
    // records; without them it would report a game that plays nothing.
    if (const std::vector<std::string> missing = AudioSystem::MissingSounds(); !missing.empty()) {
        std::cerr << "pellix_bot: the game's sounds are missing (" << missing.size() << ", first \""
                  << missing.front() << "\"); build the pellix_sounds target\n";
        return 2;
    }

    // Nothing here reads how long a physics step took.
    engine::PhysicsWorld::TimeSteps(false);

    // A minute of game without a shot or a tap that moves things on is a stall.
    constexpr int kStallFrames = 60 * 60;
    ScratchFolder scratch;
    if (scratch.path.empty()) {
        std::cerr << "pellix_bot: cannot make a folder for the games' data in "
                  << std::filesystem::temp_directory_path().string() << "\n";
        return 2;
    }
    const auto dir = scratch.path / "data";
    int stalls = 0;
    for (int g = 0; g < games; ++g) {
        std::filesystem::remove_all(dir);
        GameOptions o;
        o.seed = seed + static_cast<std::uint64_t>(g);
        o.dataDir = dir.string();
        // The coins are in the store before the game starts, so that a
        // recording carries them in its start.
        engine::Preferences::Open(o.dataDir);
        GameData::IncreaseGem(coins);
        engine::Preferences::Close();
        if (!record.empty())
            o.recordPath = games == 1 ? record : RecordingFor(record, o.seed);
        GameApp app(o);
        if (!o.recordPath.empty() && !app.recorder()) {
            std::cerr << "pellix_bot: " << app.recordError() << "\n";
            return 2;
        }
        GameManager& gm = *app.board();
        int shots = 0, merges = 0, bestCombo = 0, frames = 0, prompts = 0, continues = 0;
        bool gameOver = false, restarted = false, stalled = false;
        double score = 0;
        int highestIndex = 0;
        // Merges are counted as they start: each one is pending for a while,
        // and sounds are only recorded when their clips are loaded.
        int pending = 0;
        auto frame = [&] {
            app.Frame(GameApp::kHeadlessFrame);
            ++frames;
            int now = gm.MergesUnderway();
            merges += std::max(0, now - pending);
            pending = now;
            bestCombo = std::max(bestCombo, gm.ComboCount());
        };
        int idle = 0;
        while (!restarted && shots < maxShots) {
            std::string pressed;
            double before = gm.Score();
            int highestBefore = gm.HighestIndex();
            if (AnswerPrompts(gm, &pressed)) {
                ++prompts;
                idle = 0;
                if (pressed == "Continue OnCoinContinueClicked") ++continues;
                if (pressed == "Continue OnNothanksClicked") {
                    gameOver = true;
                    score = before;
                    highestIndex = highestBefore;
                }
                if (pressed == "GameOver OnRestartClicked") restarted = true;
                // Let the pop-up act on the tap before looking again.
                for (int i = 0; i < 30; ++i) frame();
                continue;
            }
            Block* waiting = gm.CurrentInitBlock();
            bool open = !StateManager::instance()->ShowingPopups().empty();
            if (open || gm.IsFinish() || gm.DisableTouch() || !waiting || !waiting->CanShoot()) {
                frame();
                if (++idle > kStallFrames) {
                    stalled = true;
                    break;
                }
                continue;
            }
            idle = 0;
            ShootAtWorldX(ChooseAimX(gm));
            ++shots;
            for (int i = 0; i < 45 && !gm.IsFinish(); ++i) frame();
        }
        // The restart leads into the next game, which must become playable.
        if (restarted) {
            bool playable = false;
            for (int i = 0; i < 600 && !playable; ++i) {
                if (AnswerPrompts(gm)) ++prompts;
                frame();
                Block* w = gm.CurrentInitBlock();
                playable = StateManager::instance()->ShowingPopups().empty() && !gm.IsFinish() &&
                           !gm.DisableTouch() && w && w->CanShoot() && gm.Score() == 0;
            }
            if (!playable) stalled = true;
        }
        if (!gameOver) {
            score = gm.Score();
            highestIndex = gm.HighestIndex();
        }
        if (stalled) ++stalls;
        auto names = StateManager::instance()->ShowingPopupNames();
        std::string open;
        for (const auto& n : names) open += (open.empty() ? "" : ",") + ("\"" + n + "\"");
        std::cout << "{\"seed\":" << o.seed << ",\"shots\":" << shots << ",\"merges\":" << merges
                  << ",\"bestCombo\":" << bestCombo << ",\"score\":" << score
                  << ",\"highestIndex\":" << highestIndex << ",\"prompts\":" << prompts
                  << ",\"continues\":" << continues << ",\"gameOver\":" << (gameOver ? "true" : "false")
                  << ",\"restarted\":" << (restarted ? "true" : "false")
                  << ",\"stalled\":" << (stalled ? "true" : "false") << ",\"popups\":[" << open << "]"
                  << ",\"coins\":" << GameData::GetGem() << ",\"seconds\":" << frames / 60.0;
        if (!o.recordPath.empty()) std::cout << ",\"recording\":\"" << o.recordPath << "\"";
        std::cout << "}\n";
        if (printState) std::cout << DumpState(app).dump() << "\n";
        if (!app.FinishRecording()) {
            std::cerr << "pellix_bot: the recording " << o.recordPath << " could not be written whole\n";
            return 2;
        }
    }
    return stalls == 0 ? 0 : 1;
}
