// Explores the game headless from a seed, tapping whatever a finger can reach
// and checking after every step what must always hold (see explorer.h).
//
//   pellix_explore [--seed N] [--steps S] [--out DIR] [--weight KIND=W ...] [--trace]
//   pellix_explore --check-replay FILE
//
// Exit status: 0 when every invariant held, 1 when one broke (the report and
// the replay are in --out), 2 on a usage or set-up error.


#include <fstream>
#include <iostream>
#include <map>

#include "app/command_line.h"
#include "app/launch.h"
#include "app/replay_runner.h"
#include "game/replay/replay.h"
#include "tools/explorer.h"

using namespace pellix;

namespace {

/// Replays a recording the explorer left and checks the invariants that the
/// game's state shows at its end.
int CheckReplay(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::cerr << "pellix_explore: cannot read the recording '" << file << "'\n";
        return 2;
    }
    std::string error;
    auto replay = ReplayFormat::Read(in, PELLIX_VERSION, error);
    if (!replay) {
        std::cerr << "pellix_explore: " << file << ": " << error << "\n";
        return 2;
    }
    GameOptions options;
    // The explorer's own launches set this too, so the replay starts with the same option.
    options.gameServices = true;
    std::string broken;
    // CheckStanding runs in the callback because it needs the live GameApp, and it may run extra
    // frames while it waits out a freeze or a cover. An empty string means nothing failed.
    int status = ReplayRunner::Run(*replay, options, "", {}, std::cout, std::cerr, RecordedGameServices,
                                   [&](GameApp& app) { broken = explore::CheckStanding(app); });
    // Every replay failure becomes 2, which keeps 1 for a broken invariant; broken says nothing
    // useful about a run that failed.
    if (status != 0) return 2;
    if (broken.empty()) {
        std::cout << "every invariant holds at the end of the replay\n";
        return 0;
    }
    std::cout << "broken at the end of the replay: " << broken << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine cli("Explores Pellix 3D headless, tapping whatever a finger can reach.");
    explore::Options o;
    std::vector<std::string> weights;
    std::string replay;
    bool trace = false;
    cli.Add("--seed", o.seed, "seed of the exploration");
    cli.Add("--steps", o.steps, "steps to take").Range(1, 10000000);
    cli.Add("--out", o.outDir, "folder for the data, the recording and a failure's report");
    cli.Add("--weight", weights, "KIND=W: how often a kind of step is chosen (tap, shoot, hold, booster, "
                                 "waitShort, waitLong, background, relaunch, back, advert, fill, place)");
    cli.Add("--escape-every", o.escapeEvery, "steps between checks that play can be reached again")
        .Range(0, 10000000);
    cli.Flag("--trace", trace, "print every step");
    cli.Add("--check-replay", replay, "replay a recording and check the invariants at its end");
    if (std::optional<int> status = cli.Parse(argc, argv)) return *status;
    // A replay check uses none of the exploration options, so it leaves before the weights are
    // parsed.
    if (!replay.empty()) return CheckReplay(replay);

    // Each name points straight at its field in o.weights, so a parsed value lands there directly
    // and a kind that is not given keeps its default.
    std::map<std::string, double*> byName = {
        {"tap", &o.weights.tap},           {"shoot", &o.weights.shoot},
        {"hold", &o.weights.hold},         {"booster", &o.weights.booster},
        {"waitShort", &o.weights.waitShort}, {"waitLong", &o.weights.waitLong},
        {"background", &o.weights.background}, {"relaunch", &o.weights.relaunch},
        {"back", &o.weights.back},         {"advert", &o.weights.advert},
        {"fill", &o.weights.fill},         {"place", &o.weights.place}};
    for (const std::string& w : weights) {
        auto eq = w.find('=');
        // Without an '=' the end iterator stands in, so a malformed entry and an unknown kind fail
        // alike. For "tap=3", eq is 3, the key "tap" and the number text "3".
        auto it = eq == std::string::npos ? byName.end() : byName.find(w.substr(0, eq));
        // -1 lies outside the accepted range, so text that makes std::stod throw ends in the same
        // error as a number out of range.
        double v = -1;
        try {
            if (it != byName.end()) v = std::stod(w.substr(eq + 1));
        } catch (const std::exception&) {
        }
        // The negated range also refuses NaN, for which both comparisons are false.
        if (it == byName.end() || !(v >= 0 && v <= 1e6)) {
            std::cerr << "pellix_explore: --weight " << w << ": expected KIND=W with a known kind and 0 <= W <= 1e6\n";
            return 2;
        }
        *it->second = v;
    }
    // Without --trace the callback stays empty, which the explorer tests before calling it.
    if (trace) o.trace = [](const std::string& line) { std::cout << line << "\n"; };
    explore::Result r = explore::Run(o);
    std::cout << "seed " << o.seed << ": " << r.steps << " steps, " << r.launches << " launches, "
              << (r.ok ? "every invariant held" : "BROKEN: " + r.invariant) << "\n";
    if (!r.ok) {
        std::cout << r.detail << "\n";
        for (const std::string& s : r.lastSteps) std::cout << "  " << s << "\n";
        // Both paths are empty when the run failed before a report was written, as when its folder
        // could not be made.
        if (!r.reportPath.empty()) std::cout << "report: " << r.reportPath << "\n";
        if (!r.replayPath.empty()) std::cout << "replay: " << r.replayPath << "\n";
    }
    std::cout << explore::CoverageTable(r.coverage);
    // The explorer passes this same "set-up" text to Fail for trouble of its own, such as refused
    // ad settings; if the spellings differed, such a run would exit with 1.
    return r.ok ? 0 : (r.invariant == "set-up" ? 2 : 1);
}
