#include <CLI/CLI.hpp>

#include <fstream>
#include <iostream>

#include "app/desktop.h"
#include "game/scenes/game_app.h"
#include "app/script_runner.h"
#include "engine/log.h"

int main(int argc, char** argv) {
    CLI::App cli{"Pellix 3D: aim, shoot, merge."};
    bool headless = false;
    std::string script;
    std::uint64_t seed = 0;
    bool seeded = false;
    std::string dataDir;
    bool devKeys = false;
    bool verbose = false;
    cli.add_flag("--headless", headless, "run without a window (needs --script)");
    cli.add_option("--script", script, "commands to run, one per line; - reads standard input");
    cli.add_option("--seed", seed, "seed of the game's random generator")->each([&](const std::string&) { seeded = true; });
    cli.add_option("--data-dir", dataDir, "folder for preferences and saves");
    cli.add_flag("--dev-keys", devKeys, "enable the keyboard test actions in the window");
    cli.add_flag("--verbose", verbose, "echo the game's log to standard error");
    CLI11_PARSE(cli, argc, argv);

    engine::Log::SetEcho(verbose);
    engine::Log::SetEchoErrors(!headless);
    pellix::GameOptions options;
    options.headless = headless;
    options.dataDir = dataDir;
    options.seed = seeded ? seed : 1;
    options.developmentKeys = headless || devKeys;

    if (!headless) {
        if (!script.empty()) {
            std::cerr << "pellix: --script runs headless; add --headless\n";
            return 2;
        }
        pellix::GameApp app(options);
        return pellix::RunDesktop(app);
    }
    if (script.empty()) {
        std::cerr << "pellix: --headless needs --script FILE (or --script - for standard input)\n";
        return 2;
    }
    std::string error;
    std::optional<std::vector<pellix::ScriptCommand>> commands;
    if (script == "-") {
        commands = pellix::ScriptRunner::Parse(std::cin, error);
    } else {
        std::ifstream file(script);
        if (!file) {
            std::cerr << "pellix: cannot read the script '" << script << "'\n";
            return 2;
        }
        commands = pellix::ScriptRunner::Parse(file, error);
    }
    if (!commands) {
        std::cerr << "pellix: " << script << ": " << error << "\n";
        return 2;
    }
    pellix::GameApp app(options);
    return pellix::ScriptRunner::Run(app, *commands, std::cout, std::cerr);
}
