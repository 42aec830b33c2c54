#include "app/script_runner.h"

#include <charconv>
#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>
#include <cmath>
#include <istream>
#include <ostream>
#include <sstream>

#include "game/scenes/game_app.h"
#include "app/ads_commands.h"
#include "app/state_dump.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/preferences.h"
#include "engine/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/board/constant.h"
#include "game/board/game_manager.h"
#include "game/screens/finger.h"
#include "game/layout/screen_catalog.h"
#include "game/screens/state_manager.h"
#include "game/services/scene_loader.h"
#include "platform/event_log.h"
#include "platform/tasks.h"

namespace pellix {

namespace {

enum class Arg { Int, Float, Word, Key };

bool ParseInt(const std::string& s, long long& v) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool ParseFloat(const std::string& s, double& v) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
}

bool ValidKey(const std::string& k) {
    if (k == "escape") return true;
    return k.size() == 1 && ((k[0] >= 'a' && k[0] <= 'z') || (k[0] >= '0' && k[0] <= '9'));
}

std::string CheckArg(Arg a, const std::string& s) {
    long long i;
    double f;
    switch (a) {
        case Arg::Int:
            if (!ParseInt(s, i) || i < 0 || i > 100000000) return "expected a whole number >= 0, got '" + s + "'";
            return {};
        case Arg::Float:
            if (!ParseFloat(s, f)) return "expected a number, got '" + s + "'";
            return {};
        case Arg::Key:
            if (!ValidKey(s)) return "unknown key '" + s + "' (a-z, 0-9 or escape)";
            return {};
        case Arg::Word: return {};
    }
    return {};
}

/// Beyond their bounds numbers mean nothing useful (an hour of frames, a
/// finger far off the screen) and would overflow the conversions that apply them.
constexpr double kMaxFrames = 216000;  // an hour of game time
constexpr double kMaxWaitSeconds = 3600;
constexpr double kMaxPixels = 100000;
constexpr double kMaxWorld = 1000;
constexpr double kMaxDegrees = 3600;
/// Headless screens from a small window's to a large tablet's, in pixels.
constexpr double kMinScreenPixels = 64;
constexpr double kMaxScreenPixels = 4096;

std::string Shown(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

double F(const std::string& s) {
    double v = 0;
    ParseFloat(s, v);
    return v;
}

long long I(const std::string& s) {
    long long v = 0;
    ParseInt(s, v);
    return v;
}

/// A pointer command's position, layout pixels (those of `state`'s `sx` and
/// `sy`, and of a recording), on the screen's output.
engine::Vec2 OnOutput(const std::vector<std::string>& a) {
    return engine::Screen::Mapping().ToScreen(engine::Vec2{static_cast<float>(F(a[0])), static_cast<float>(F(a[1]))});
}

/// Wall-clock bound of the wait for the work a frame handed to workers.
constexpr auto kSettleLimit = std::chrono::seconds(2);

/// One frame. Work the frame handed to the services' workers (dependency
/// checks) starts after it and ends before the next frame, so a script prints
/// the same lines in the same order run after run.
void Step(GameApp& app) {
    app.Frame(GameApp::kHeadlessFrame);
    long long mark = platform::Tasks::Started();
    if (platform::Tasks::LaunchHeld() > 0) platform::Tasks::WaitStartedSince(mark, kSettleLimit);
}

/// Work handed to workers during a frame starts once the frame is done (see
/// Step), for as long as a script runs.
struct HeldLaunches {
    HeldLaunches() { platform::Tasks::HoldLaunches(true); }
    ~HeldLaunches() { platform::Tasks::HoldLaunches(false); }
};

void Frames(GameApp& app, long long n) {
    for (long long i = 0; i < n; ++i) Step(app);
}

/// `press` names a screen and a handler that the game has.
std::string CheckPress(const std::string& screen, const std::string& handler) {
    if (!ScreenCatalog::Find(screen)) return "unknown screen '" + screen + "'";
    if (!ScreenCatalog::HasHandler(screen, handler))
        return "unknown handler '" + handler + "' on screen '" + screen + "'";
    return {};
}

/// Down and up at the button's centre, through hit testing like a finger.
void Tap(const engine::ui::FingerCheck& at) {
    engine::Input::Feed(engine::PointerPhase::Down, at.centre);
    engine::Input::Feed(engine::PointerPhase::Up, at.centre);
}

bool HomeIsOpen() {
    StateManager* sm = StateManager::instance();
    if (!sm) return false;
    for (GameState* p : sm->ShowingPopups())
        if (p->Name() == "Home") return true;
    return false;
}

constexpr int kPlayWaitFrames = 600;
/// Wall-clock bound of `waitgame` (and of `play` behind the loading screen).
constexpr auto kGameWaitLimit = std::chrono::seconds(30);
constexpr size_t kDefaultEventCount = 10;

/// Frames until the loading screen has let the game scene in. Past its
/// minimum the loader only waits for the fetch, which runs on the wall
/// clock, so from then on frames are paced to it.
bool WaitForGame(GameApp& app) {
    auto start = std::chrono::steady_clock::now();
    while (!app.InGameScene()) {
        if (std::chrono::steady_clock::now() - start > kGameWaitLimit) return false;
        Step(app);
        SceneLoader* loader = app.engine().world().FindObjectOfType<SceneLoader>();
        if (loader && loader->timer > SceneLoader::kMinimumSeconds)
            std::this_thread::sleep_for(std::chrono::duration<float>(ScriptRunner::kFrame));
    }
    return true;
}

std::string CommandLine(const ScriptCommand& c) {
    std::string line = c.name;
    for (const std::string& a : c.args) line += " " + a;
    return line;
}

/// Compact JSON in which text that is not valid UTF-8 (a stored preference, a
/// log line quoting one) shows replaced instead of stopping the run.
std::string Printable(const nlohmann::ordered_json& j) {
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

/// What a handler has at hand while a script runs.
struct Running {
    GameApp& app;
    std::ostream& out;
    std::ostream& err;
    const ScriptCommand& c;
    /// Stops the run with `status`, after a one-line message naming the line.
    std::optional<int> Fail(const std::string& why, int status = 3) const {
        err << "line " << c.line << ": " << why << '\n';
        return status;
    }
};

/// Nothing: on to the next command; a status: the run ends with it.
using Outcome = std::optional<int>;
constexpr Outcome kGoOn = std::nullopt;

/// How a command reaches the game, which decides what a recording keeps of it.
enum class Reach {
    /// Input, frames and the background reach the recording on their own, and
    /// reading leaves nothing to keep. (The recorder notes a change of screen
    /// itself, in the layout pixels its pointer positions are in.)
    ThroughInputOrReadOnly,
    /// Anything else acts on the game directly: the recording keeps the
    /// command itself, and a replay applies it again.
    ActsDirectly,
};

/// Bounds of one numeric argument, by position.
struct Bound {
    size_t arg;
    double lo, hi;
};

/// One script command: its arguments, their bounds, how it reaches the game,
/// and what runs it. Adding a command is adding a row.
struct Command {
    const char* name;
    std::vector<Arg> required;
    std::vector<Arg> optional;
    std::vector<Bound> bounds;
    Reach reach;
    /// Needs the game scene up (not the loading screen).
    bool needsGame;
    /// A check of the whole line beyond its arguments' types and bounds;
    /// empty when it is fine.
    std::string (*check)(const ScriptCommand&, bool first);
    Outcome (*run)(Running&);
};

Outcome WaitGame(Running& r) {
    if (!WaitForGame(r.app)) return r.Fail(r.c.name + ": the loading screen did not let the game in");
    return kGoOn;
}

Outcome Play(Running& r) {
    if (!r.app.board()) {
        if (Outcome o = WaitGame(r)) return o;
    }
    if (!HomeIsOpen()) {
        r.app.RecordCommand("play");
        r.app.board()->Play();
        return kGoOn;
    }
    ButtonReach b = FindForFinger("Home", "OnPlayClick");
    int waited = 0;
    // The home pop-up may still be opening behind the shield.
    while (b.button && !b.check.reachable() && waited < kPlayWaitFrames) {
        Step(r.app);
        ++waited;
        b = FindForFinger("Home", "OnPlayClick");
    }
    if (!b.check.reachable()) return r.Fail("play: the home pop-up's play button cannot be reached (" + b.why + ")");
    Tap(b.check);
    for (waited = 0; HomeIsOpen() && waited < kPlayWaitFrames; ++waited) Step(r.app);
    if (HomeIsOpen()) return r.Fail("play: the home pop-up did not close");
    return kGoOn;
}

Outcome Press(Running& r) {
    // Only what a finger could reach: a press that cannot land is the
    // script's fault or the game's, and either way the run stops here.
    ButtonReach b = FindForFinger(r.c.args[0], r.c.args[1]);
    if (!b.check.reachable()) return r.Fail(b.why);
    Tap(b.check);
    return kGoOn;
}

Outcome Place(Running& r) {
    const auto& a = r.c.args;
    float rot = a.size() > 3 ? static_cast<float>(F(a[3])) : 0.0f;
    r.app.board()->RestoreBlock({static_cast<float>(F(a[1])), static_cast<float>(F(a[2])), 0}, {0, 0, rot},
                                static_cast<int>(I(a[0])));
    return kGoOn;
}

Outcome Pref(Running& r) {
    const auto& a = r.c.args;
    long long v;
    if (ParseInt(a[1], v) && v >= INT32_MIN && v <= INT32_MAX)
        engine::Preferences::SetInt(a[0], static_cast<int>(v));
    else
        engine::Preferences::SetString(a[0], a[1]);
    return kGoOn;
}

Outcome Prefs(Running& r) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (const auto& [k, v] : engine::Preferences::Snapshot()) j[k] = v;
    r.out << Printable(j) << '\n';
    return kGoOn;
}

Outcome PrintLog(Running& r) {
    nlohmann::ordered_json j = nlohmann::ordered_json::array();
    for (const auto& l : engine::Log::TakeNew()) j.push_back({{"level", engine::ToString(l.level)}, {"text", l.text}});
    r.out << Printable(j) << '\n';
    return kGoOn;
}

Outcome Shot(Running& r) {
    std::string why;
    if (!r.app.Screenshot(r.c.args[0], &why)) return r.Fail("screenshot failed: " + why);
    return kGoOn;
}

Outcome Ads(Running& r) {
    std::string why;
    if (!AdsCommands::Run(r.c.args, why)) return r.Fail(why);
    return kGoOn;
}

Outcome Events(Running& r) {
    size_t count = r.c.args.empty() ? kDefaultEventCount : static_cast<size_t>(I(r.c.args[0]));
    nlohmann::json j = nlohmann::json::array();
    for (const auto& e : platform::EventLog::Last(count)) j.push_back(e);
    r.out << j.dump() << '\n';
    return kGoOn;
}

std::string CheckPressLine(const ScriptCommand& c, bool) { return CheckPress(c.args[0], c.args[1]); }
std::string CheckAdsLine(const ScriptCommand& c, bool) { return AdsCommands::Check(c.args); }
std::string CheckLoadingLine(const ScriptCommand&, bool first) {
    return first ? std::string() : "'loading' must be the first command";
}

using enum Arg;
constexpr Reach kInput = Reach::ThroughInputOrReadOnly;
constexpr Reach kDirect = Reach::ActsDirectly;

const std::vector<Command>& Commands() {
    static const std::vector<Command> k = {
        {"frames", {Int}, {}, {{0, 0, kMaxFrames}}, kInput, false, nullptr,
         [](Running& r) { Frames(r.app, I(r.c.args[0])); return kGoOn; }},
        {"wait", {Float}, {}, {{0, 0, kMaxWaitSeconds}}, kInput, false, nullptr,
         [](Running& r) {
             // 0.3 s is 18 frames, not 19: drop the rounding noise of S × 60.
             Frames(r.app, static_cast<long long>(std::ceil(F(r.c.args[0]) * 60.0 - 1e-6)));
             return kGoOn;
         }},
        {"down", {Float, Float}, {}, {{0, -kMaxPixels, kMaxPixels}, {1, -kMaxPixels, kMaxPixels}}, kInput, false,
         nullptr, [](Running& r) { engine::Input::Feed(engine::PointerPhase::Down, OnOutput(r.c.args)); return kGoOn; }},
        {"move", {Float, Float}, {}, {{0, -kMaxPixels, kMaxPixels}, {1, -kMaxPixels, kMaxPixels}}, kInput, false,
         nullptr, [](Running& r) { engine::Input::Feed(engine::PointerPhase::Move, OnOutput(r.c.args)); return kGoOn; }},
        {"up", {}, {}, {}, kInput, false, nullptr,
         [](Running&) { engine::Input::Feed(engine::PointerPhase::Up, engine::Input::mousePosition()); return kGoOn; }},
        {"key", {Key}, {}, {}, kInput, false, nullptr,
         [](Running& r) { engine::Input::KeyDown(r.c.args[0]); return kGoOn; }},
        {"press", {Word, Word}, {}, {}, kInput, true, CheckPressLine, Press},
        {"pause", {}, {}, {}, kInput, false, nullptr, [](Running& r) { r.app.Pause(true); return kGoOn; }},
        {"resume", {}, {}, {}, kInput, false, nullptr, [](Running& r) { r.app.Pause(false); return kGoOn; }},
        // Recorded by its handler, and only when it starts the round itself.
        {"play", {}, {}, {}, kInput, false, nullptr, Play},
        {"place", {Int, Float, Float}, {Float},
         {{0, 0, Constant::MAX_INDEX}, {1, -kMaxWorld, kMaxWorld}, {2, -kMaxWorld, kMaxWorld},
          {3, -kMaxDegrees, kMaxDegrees}},
         kDirect, true, nullptr, Place},
        {"pref", {Word, Word}, {}, {}, kDirect, false, nullptr, Pref},
        {"state", {}, {}, {}, kInput, false, nullptr,
         [](Running& r) { r.out << Printable(DumpState(r.app)) << '\n'; return kGoOn; }},
        {"prefs", {}, {}, {}, kInput, false, nullptr, Prefs},
        {"log", {}, {}, {}, kInput, false, nullptr, PrintLog},
        {"shot", {Word}, {}, {}, kInput, false, nullptr, Shot},
        {"quit", {}, {}, {}, kInput, false, nullptr, [](Running&) { return Outcome(0); }},
        {"ads", {Word}, {Word, Word}, {}, kDirect, false, CheckAdsLine, Ads},
        // Read before the game boots (StartsAtLoading).
        {"loading", {}, {}, {}, kInput, false, CheckLoadingLine, [](Running&) { return kGoOn; }},
        {"waitgame", {}, {}, {}, kInput, false, nullptr, WaitGame},
        {"events", {}, {Int}, {}, kInput, false, nullptr, Events},
        {"screen", {Int, Int}, {}, {{0, kMinScreenPixels, kMaxScreenPixels}, {1, kMinScreenPixels, kMaxScreenPixels}},
         kInput, false, nullptr,
         [](Running& r) {
             engine::Screen::SetOutputSize(static_cast<int>(I(r.c.args[0])), static_cast<int>(I(r.c.args[1])));
             return kGoOn;
         }},
    };
    return k;
}

const Command* FindCommand(const std::string& name) {
    for (const Command& c : Commands())
        if (name == c.name) return &c;
    return nullptr;
}

/// Empty when every numeric argument of `c` is within its bounds.
std::string CheckBounds(const Command& command, const ScriptCommand& c) {
    for (const Bound& b : command.bounds) {
        if (b.arg >= c.args.size()) continue;
        double v = 0;
        if (!ParseFloat(c.args[b.arg], v)) continue;  // the type check has spoken
        if (v < b.lo || v > b.hi)
            return "'" + c.name + "': " + c.args[b.arg] + " is out of range (" + Shown(b.lo) + " to " +
                   Shown(b.hi) + ")";
    }
    return {};
}

}  // namespace

std::optional<std::vector<ScriptCommand>> ScriptRunner::Parse(std::istream& in, std::string& error) {
    std::vector<ScriptCommand> out;
    std::string text;
    int lineNo = 0;
    while (std::getline(in, text)) {
        ++lineNo;
        if (!text.empty() && text.back() == '\r') text.pop_back();
        std::istringstream words(text);
        ScriptCommand c;
        c.line = lineNo;
        if (!(words >> c.name) || c.name[0] == '#') continue;
        for (std::string w; words >> w;) c.args.push_back(w);
        const Command* command = FindCommand(c.name);
        auto where = [&] { return "line " + std::to_string(lineNo) + ": "; };
        if (!command) {
            error = where() + "unknown command '" + c.name + "'";
            return std::nullopt;
        }
        if (c.args.size() < command->required.size()) {
            error = where() + "'" + c.name + "' is missing an argument";
            return std::nullopt;
        }
        if (c.args.size() > command->required.size() + command->optional.size()) {
            error = where() + "'" + c.name + "' has too many arguments";
            return std::nullopt;
        }
        for (size_t i = 0; i < c.args.size(); ++i) {
            Arg a = i < command->required.size() ? command->required[i]
                                                 : command->optional[i - command->required.size()];
            if (std::string why = CheckArg(a, c.args[i]); !why.empty()) {
                error = where() + "'" + c.name + "': " + why;
                return std::nullopt;
            }
        }
        std::string why = command->check ? command->check(c, out.empty()) : std::string();
        if (why.empty()) why = CheckBounds(*command, c);
        if (!why.empty()) {
            error = where() + why;
            return std::nullopt;
        }
        out.push_back(std::move(c));
    }
    if (in.bad()) {
        error = "the script could not be read";
        return std::nullopt;
    }
    return out;
}

bool ScriptRunner::StartsAtLoading(const std::vector<ScriptCommand>& commands) {
    return !commands.empty() && commands.front().name == "loading";
}

int ScriptRunner::Run(GameApp& app, const std::vector<ScriptCommand>& commands, std::ostream& out,
                      std::ostream& err) {
    // The work the boot handed to workers (the remote fetch) ends first, for
    // the same reason as in Step; a fetch that hangs is left to its timeout.
    platform::Tasks::WaitIdle(kSettleLimit);
    HeldLaunches held;
    for (const ScriptCommand& c : commands) {
        const Command& command = *FindCommand(c.name);  // Parse let only known commands through
        if (command.reach == Reach::ActsDirectly) app.RecordCommand(CommandLine(c));
        if (command.needsGame && !app.board()) {
            err << "line " << c.line << ": " << c.name << ": the game scene is not up yet (add waitgame)\n";
            return 3;
        }
        Running run{app, out, err, c};
        if (Outcome status = command.run(run)) return *status;
        out.flush();
    }
    return 0;
}

}  // namespace pellix
