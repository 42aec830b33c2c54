#pragma once
/// A seeded exerciser that plays the real game headless the way a restless
/// player would: it taps whatever button a finger can reach on the top screen,
/// shoots, holds, smashes cubes with the boosters, lets time run, sends the
/// game to the background, quits and relaunches on the same data folder, and
/// plays the ad network's part (fill, finish, close early, fail, late and
/// doubled rewards). After every step it checks what must always hold and
/// stops at the first thing that does not, leaving a recording of the launch
/// that broke it and a report of the last steps.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace pellix {

class GameApp;

namespace explore {

/// How often each kind of step is chosen, relative to the others. A step
/// that cannot be taken now (no advert to finish, no cube to smash) is
/// skipped for another draw.
struct Weights {
    double tap = 40;        // a reachable button of the top screen
    double shoot = 18;      // drag sideways and let go
    double hold = 4;        // press anywhere, hold, maybe slide, let go
    double booster = 12;    // on a booster pop-up: press a cube and lift
    double waitShort = 10;  // up to a second
    double waitLong = 3;    // past the drop timer and the warning
    double background = 2;  // to the background and back
    double relaunch = 0.6;  // quit and start again on the same data
    double back = 1.5;      // the phone's back key
    double advert = 30;     // an advert on screen: watch it out, close it, break it, tap it
    double fill = 1.5;      // the network fills a kind of advert, or stops filling it
    /// Not a finger's step: drops a pair of equal high cubes into the pit (the
    /// runner's `place`, which recordings keep), so that the prompts of high
    /// numbers (rating, compliment, level up) come within a few thousand steps.
    double place = 0.8;
};

struct Options {
    std::uint64_t seed = 1;
    int steps = 5000;
    Weights weights;
    /// Where the data folder, the recordings and a failure's report go;
    /// empty: a temporary folder of the run's own, removed at the end
    /// unless something broke.
    std::string outDir;
    /// Every this many steps the explorer checks that a short run of taps
    /// leads back to play.
    int escapeEvery = 250;
    /// Called before every step, with the step's number. Tests plant faults here.
    std::function<void(GameApp&, int)> beforeStep;
    /// Each step in words, as it is taken.
    std::function<void(const std::string&)> trace;
};

struct Coverage {
    std::set<std::string> screens;   // screens on top after a step
    std::set<std::string> tapped;    // "Screen Handler" of every button tapped
    std::set<std::string> catalogue; // "Screen Handler" of every button the screens have
    std::set<std::string> adverts;   // advert outcomes met
    std::map<std::string, long> checks;  // invariant → times checked
};

struct Result {
    bool ok = true;
    int steps = 0;
    int launches = 0;
    /// When broken: which invariant, and what was seen.
    std::string invariant;
    std::string detail;
    std::vector<std::string> lastSteps;
    /// When broken: the recording of the launch that broke it, and the report.
    std::string replayPath;
    std::string reportPath;
    Coverage coverage;
    /// The recording of the last launch (kept when `outDir` was given), and
    /// the game's `state` at the end of the run.
    std::string lastRecording;
    std::string finalState;
};

Result Run(const Options& options);

/// The coverage table the tool prints at its end.
std::string CoverageTable(const Coverage& coverage);

/// Checks the invariants that the game's state alone shows (no lock, nothing
/// covers a control, what is shown is true, no error logged) on a game as it
/// stands, for instance at the end of a replay. Empty when all hold, else
/// "INVARIANT: detail".
std::string CheckStanding(GameApp& app);

}  // namespace explore
}  // namespace pellix
