// Scripts for the headless runner: a script either fails to parse with a
// message naming its line, or runs to its end without crashing, whatever its
// numbers and texts.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "app/script_runner.h"
#include "engine/log.h"
#include "fuzz_support.h"
#include "game/scenes/game_app.h"

using namespace pellix;

namespace {

// Frames a script may ask for before the run is skipped: fuzzing wants many
// short runs, not one hour of game time. PELLIX_FUZZ_FRAMES changes it.
double FrameBudget() {
    static const double budget = [] {
        const char* v = std::getenv("PELLIX_FUZZ_FRAMES");
        return v ? std::atof(v) : 600.0;
    }();
    return budget;
}

double FramesAsked(const std::vector<ScriptCommand>& commands) {
    double n = 0;
    for (const ScriptCommand& c : commands) {
        if (c.name == "frames") n += std::stod(c.args[0]);
        if (c.name == "wait") n += std::stod(c.args[0]) * 60;
        if (c.name == "play") n += 1200;  // waits up to twice 600 frames
    }
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string error;
    auto commands = ScriptRunner::Parse(in, error);
    if (!commands) {
        if (error.rfind("line ", 0) != 0 && error != "the script could not be read")
            fuzz::Fail("a parse error does not name its line: " + error);
        return 0;
    }
    if (FramesAsked(*commands) > FrameBudget()) return 0;
    // Screenshots go to one scratch file, never where the input says. A shot
    // renders the whole screen in software (about a second), which held the
    // target to a few inputs a second: only one input in kShotEvery (chosen by
    // its bytes, so a reproduction does the same) takes its shots; the others
    // run every other command. PELLIX_FUZZ_SHOTS=1 takes every shot.
    static const bool everyShot = std::getenv("PELLIX_FUZZ_SHOTS") != nullptr;
    constexpr std::uint32_t kShotEvery = 64;
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
    const bool shoot = everyShot || hash % kShotEvery == 0;
    for (auto it = commands->begin(); it != commands->end();) {
        if (it->name != "shot") {
            ++it;
        } else if (shoot) {
            it->args[0] = (fuzz::ScratchDir() / "shot.png").string();
            ++it;
        } else {
            it = commands->erase(it);
        }
    }

    // Booting the game costs far more than a short script, so one game serves
    // a hundred inputs in turn (state carried over is more to explore); set
    // PELLIX_FUZZ_FRESH=1 to boot afresh for each input when reproducing one.
    // A plain pointer, never destroyed at exit: the game must go before the
    // engine's own statics do, which exit-time destruction does not promise.
    static GameApp* app = nullptr;
    static int served = 0;
    static const bool fresh = std::getenv("PELLIX_FUZZ_FRESH") != nullptr;
    if (!app || fresh || ++served % 100 == 0) {
        delete app;
        app = nullptr;
        engine::Log::Reset();
        GameOptions o;
        o.headless = true;
        o.dataDir = (fuzz::ScratchDir() / "data").string();
        std::filesystem::remove_all(o.dataDir);  // starts as a fresh install
        app = new GameApp(o);
    }
    std::ostringstream out, err;
    ScriptRunner::Run(*app, *commands, out, err);
    app->Pause(false);  // a script that ends in the background must not stall the next
    return 0;
}
