// Plays seeded games headless with a simple aiming policy and reports how
// they went: a soak test of the board and a quick way to see balance.
//
//   pellix_bot [--seed N] [--games G] [--max-shots S]
//

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>

#include "tools/aim_policy.h"
#include "game/scenes/game_app.h"
#include "game/audio_ui/audio_system.h"
#include "game/board/block.h"
#include "game/board/game_manager.h"
#include "game/screens/state_manager.h"

using namespace pellix;


int main(int argc, char** argv) {
    CLI::App cli{"Plays Pellix 3D headless with a simple aiming policy."};
    std::uint64_t seed = 1;
    int games = 1, maxShots = 2000;
    cli.add_option("--seed", seed, "seed of the first game");
    cli.add_option("--games", games, "games to play, one seed after another");
    cli.add_option("--max-shots", maxShots, "give up on a game after this many shots");
    CLI11_PARSE(cli, argc, argv);

    auto dir = std::filesystem::temp_directory_path() / "pellix-bot";
    for (int g = 0; g < games; ++g) {
        std::filesystem::remove_all(dir);
        GameOptions o;
        o.seed = seed + static_cast<std::uint64_t>(g);
        o.dataDir = dir.string();
        GameApp app(o);
        GameManager& gm = *app.board();
        StateManager::instance()->CloseAllNow();
        gm.Play();
        int shots = 0, merges = 0, bestCombo = 0, frames = 0;
        auto frame = [&] {
            app.Frame(GameApp::kHeadlessFrame);
            ++frames;
            for (const auto& s : AudioSystem::TakeRequested())
                if (s.rfind("combo", 0) == 0) ++merges;
            bestCombo = std::max(bestCombo, gm.ComboCount());
        };
        int prompts = 0;
        while (!gm.IsFinish() && shots < maxShots) {
            if (AnswerPrompts(gm)) ++prompts;
            if (!gm.CurrentInitBlock() || !gm.CurrentInitBlock()->CanShoot()) {
                frame();
                continue;
            }
            ShootAtWorldX(ChooseAimX(gm));
            ++shots;
            for (int i = 0; i < 45 && !gm.IsFinish(); ++i) frame();
        }
        std::cout << "{\"seed\":" << o.seed << ",\"shots\":" << shots << ",\"merges\":" << merges
                  << ",\"bestCombo\":" << bestCombo << ",\"score\":" << gm.Score()
                  << ",\"highestIndex\":" << gm.HighestIndex() << ",\"prompts\":" << prompts << ",\"gameOver\":"
                  << (gm.IsFinish() ? "true" : "false") << ",\"seconds\":" << frames / 60.0 << "}\n";
    }
    std::filesystem::remove_all(dir);
    return 0;
}
