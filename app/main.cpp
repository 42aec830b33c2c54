/*
 * Turns the command line into one GameOptions and then runs the game in one of three ways: in a
 * window, as a headless replay of a recording, or headless under a script. Parsing comes first,
 * then the launch settings, seed and ad settings are checked, so bad input ends the program before
 * any game exists. The options must be complete by the time a GameApp is built from them, which is
 * why each branch sets its recording path and starting screen just before that. The window branch
 * returns first, the replay branch second, and what is left is the plain script run.
 */
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <fstream>
#include <iostream>

#include "app/command_line.h"
#include "app/desktop.h"
#include "app/launch.h"
#include "game/scenes/game_app.h"
#include "game/scenes/launch_settings.h"
#include "app/replay_runner.h"
#include "app/script_runner.h"
#include "engine/app_paths.h"
#include "engine/file_io.h"
#include "engine/log.h"
#include "platform/local_ad_network.h"
#include "platform/firebase.h"

namespace {

std::optional<std::vector<pellix::ScriptCommand>> ReadScript(const std::string& script,
                                                             std::string& error) {
    std::optional<std::vector<pellix::ScriptCommand>> commands;
    if (script == "-") {
        commands = pellix::ScriptRunner::Parse(std::cin, error);
    } else {
        std::ifstream file(script);
        if (!file) {
            error = "cannot read the script '" + script + "'";
            // Returns at once because this message already names the script; falling through would
            // put the name in front a second time.
            return std::nullopt;
        }
        commands = pellix::ScriptRunner::Parse(file, error);
    }
    if (!commands) error = script + ": " + error;
    return commands;
}

/// The most an ads settings file may hold: a handful of keys and numbers.
constexpr std::size_t kMaxAdsSettings = 64 * 1024;

}  // namespace

// Exit status 2 means unusable arguments or input files, 1 that no window could be opened, and 3
// that an otherwise successful script run lost its recording. Other statuses come from the parser
// or the runner.
int main(int argc, char** argv) {
    engine::AppPaths::SetProductFolder(PELLIX_PRODUCT_FOLDER);
    pellix::CommandLine cli("Pellix 3D: aim, shoot, merge.");
    bool headless = false;
    std::string script;
    std::string seedText;
    std::string dataDir;
    bool devKeys = false;
    bool verbose = false;
    std::string record;
    std::string replay;
    std::string audioDriver;
    std::string audioOut;
    std::string adsFile;
    cli.Flag("--headless", headless, "run without a window (needs --script)");
    cli.Add("--script", script, "commands to run, one per line; - reads standard input");
    cli.Add("--seed", seedText, "seed of the game's random generator (0 to 2^64-1)");
    cli.Add("--data-dir", dataDir, "folder for preferences and saves");
    cli.Flag("--dev-keys", devKeys, "enable the keyboard test actions in the window");
    cli.Flag("--verbose", verbose, "echo the game's log to standard error");
    cli.Add("--record", record,
            "record the game into FILE (the window always keeps the last game in "
            "DATA/replays/last.pxr)");
    cli.Add("--replay", replay, "replay a recorded game headless, then run --script if given");
    cli.Add("--audio-driver", audioDriver,
            "SDL audio driver to play through (pulseaudio, alsa, disk, dummy, ...); "
            "headless runs play sound only when given this or --audio-out");
    cli.Add("--audio-out", audioOut,
            "mix the sound into FILE (raw signed 16-bit little-endian stereo, 44100 Hz) "
            "through SDL's disk driver; headless runs then keep to the wall clock");
    cli.Add("--ads", adsFile, "settings of the local ad network (JSON): fill, failures, latency, seed");
    pellix::GameOptions options;
    // The game's launch settings, each given by its row.
    const std::vector<pellix::LaunchSetting>& settings = pellix::LaunchSettingsTable();
    // Sized once, before the options are added: the parser writes into these strings, so growing
    // the vector later would leave it with dangling references.
    std::vector<std::string> settingTexts(settings.size());
    // Stays null for a row without a flag, and the loop after parsing skips those.
    std::vector<pellix::CommandLine::Option*> settingOptions(settings.size(), nullptr);
    for (size_t i = 0; i < settings.size(); ++i) {
        const pellix::LaunchSetting& s = settings[i];
        if (!s.flag) continue;
        pellix::CommandLine::Option& o = cli.Add(s.flag, settingTexts[i], s.help);
        if (s.typeName) o.TypeName(s.typeName);
        // The lambda may hold `s` by reference because it refers to the table's own element, not
        // to something local to this loop.
        if (s.kind != pellix::LaunchSetting::Kind::Text)
            o.Check([&s](std::string& text) { return s.Check(text); }, s.Describe(), s.name);
        settingOptions[i] = &o;
    }
    if (std::optional<int> status = cli.Parse(argc, argv)) return *status;
    // Goes by the count, not by the text, so a setting that was not given keeps its default in
    // `options`, while one given as empty text is still applied.
    for (size_t i = 0; i < settings.size(); ++i)
        if (settingOptions[i] && settingOptions[i]->Count() > 0) settings[i].apply(options, settingTexts[i]);
    options.gameServices = true;

    std::optional<std::uint64_t> seed;
    // An empty --seed counts as none given, and LaunchSeed then decides without one.
    if (!seedText.empty()) {
        std::string why;
        seed = pellix::ParseSeed(seedText, why);
        if (!seed) {
            std::cerr << "pellix: --seed: " << why << "\n";
            return 2;
        }
    }

    engine::Log::SetEcho(verbose);
    engine::Log::SetEchoErrors(!headless);
    std::string why;
    if (!adsFile.empty()) {
        std::optional<std::string> text = engine::FileIO::ReadFile(adsFile, why, nullptr, kMaxAdsSettings);
        if (!text) {
            std::cerr << "pellix: cannot read the ads settings: " << why << "\n";
            return 2;
        }
        // An empty file is as much a mistake as one of blanks: neither says
        // what the network should do.
        if (!platform::LocalAdConfig::FromJson(*text, why)) {
            std::cerr << "pellix: " << adsFile << ": " << why << "\n";
            return 2;
        }
        // The parse above only validates; the options carry the raw text.
        options.adsSettings = std::move(*text);
    }
    // Needs the launch settings and the ad settings already in `options`. The fields assigned
    // below, `headless` among them, are not filled in yet at this call.
    options.makeServices = pellix::GameServicesFor(options, why);
    if (!options.makeServices) {
        std::cerr << "pellix: " << adsFile << ": " << why << "\n";
        return 2;
    }
    options.headless = headless;
    options.dataDir = dataDir;
    options.seed = pellix::LaunchSeed(headless, seed);
    options.developmentKeys = headless || devKeys;
    options.soundSettings.driver = audioDriver;
    options.soundSettings.outputFile = audioOut;
    // A window run has sound and is not paced here. Plain --headless has neither, and --headless
    // with --audio-out or --audio-driver turns on both the device and real time.
    options.soundDevice = !headless || !audioDriver.empty() || !audioOut.empty();
    options.realTime = headless && options.soundDevice;

    if (!headless) {
        if (!script.empty() || !replay.empty()) {
            std::cerr << "pellix: --script and --replay run headless; add --headless\n";
            return 2;
        }
        auto window = pellix::OpenDesktopWindow(std::cerr);
        if (!window) return 1;
        options.recordPath = record.empty() ? pellix::LastGameRecording(dataDir) : record;
        options.startAtLoading = true;
        pellix::GameApp app(options);
        // Only a recording asked for with --record is worth stopping for; if the automatic one
        // cannot be made, the game still runs.
        if (!record.empty() && !app.recorder()) {
            std::cerr << "pellix: " << app.recordError() << "\n";
            return 2;
        }
        return pellix::RunDesktop(app, std::move(window));
    }
    // ReplayRunner::Run overwrites the seed and launch settings in `options` with the recording's,
    // so --seed has no effect on a replay.
    if (!replay.empty()) {
        if (!record.empty()) {
            std::cerr << "pellix: --replay and --record do not go together\n";
            return 2;
        }
        std::ifstream file(replay, std::ios::binary);
        if (!file) {
            std::cerr << "pellix: cannot read the recording '" << replay << "'\n";
            return 2;
        }
        std::string error;
        auto game = pellix::ReplayFormat::Read(file, PELLIX_VERSION, error);
        if (!game) {
            std::cerr << "pellix: " << replay << ": " << error << "\n";
            return 2;
        }
        // Only a notice: the whole frames are still replayed and the exit status does not change.
        if (game->cutShort)
            std::cerr << "pellix: " << replay << ": the recording is cut short (the game stopped while it "
                      << "was recorded); replaying its " << game->FrameCount() << " whole frames\n";
        // Parsed before the replay starts, so a mistake in the script shows at once. Left empty,
        // nothing runs after the last frame.
        std::vector<pellix::ScriptCommand> after;
        if (!script.empty()) {
            auto commands = ReadScript(script, error);
            if (!commands) {
                std::cerr << "pellix: " << error << "\n";
                return 2;
            }
            after = std::move(*commands);
        }
        // The recording says how its services answered, the ad network's
        // settings included.
        return pellix::ReplayRunner::Run(*game, options, dataDir, after, std::cout, std::cerr,
                                         pellix::RecordedGameServices);
    }
    if (script.empty()) {
        std::cerr << "pellix: --headless needs --script FILE (or --script - for standard input)\n";
        return 2;
    }
    std::string error;
    auto commands = ReadScript(script, error);
    if (!commands) {
        std::cerr << "pellix: " << error << "\n";
        return 2;
    }
    options.recordPath = record;
    // Has to be known before the game boots: true only when the script's first command is
    // `loading`.
    options.startAtLoading = pellix::ScriptRunner::StartsAtLoading(*commands);
    pellix::GameApp app(options);
    if (!record.empty() && !app.recorder()) {
        std::cerr << "pellix: " << app.recordError() << "\n";
        return 2;
    }
    int status = pellix::ScriptRunner::Run(app, *commands, std::cout, std::cerr);
    if (!app.FinishRecording()) {
        std::cerr << "pellix: the recording " << record << " could not be written whole\n";
        // A script that already failed keeps its own status; the lost recording only replaces a
        // success.
        if (status == 0) status = 3;
    }
    return status;
}
