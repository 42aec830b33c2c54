#include "app/script_runner.h"

#include <charconv>
#include <chrono>
#include <thread>
#include <cmath>
#include <istream>
#include <map>
#include <ostream>
#include <set>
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
#include "game/screens/screen_catalog.h"
#include "game/screens/state_manager.h"
#include "game/services/scene_loader.h"
#include "platform/event_log.h"
#include "platform/tasks.h"

namespace pellix {

namespace {

enum class Arg { Int, Float, Word, Key };

struct Signature {
    std::vector<Arg> required;
    std::vector<Arg> optional;
};

const std::map<std::string, Signature>& Commands() {
    static const std::map<std::string, Signature> k = {
        {"frames", {{Arg::Int}, {}}},
        {"wait", {{Arg::Float}, {}}},
        {"down", {{Arg::Float, Arg::Float}, {}}},
        {"move", {{Arg::Float, Arg::Float}, {}}},
        {"up", {{}, {}}},
        {"key", {{Arg::Key}, {}}},
        {"press", {{Arg::Word, Arg::Word}, {}}},
        {"pause", {{}, {}}},
        {"resume", {{}, {}}},
        {"play", {{}, {}}},
        {"place", {{Arg::Int, Arg::Float, Arg::Float}, {Arg::Float}}},
        {"pref", {{Arg::Word, Arg::Word}, {}}},
        {"state", {{}, {}}},
        {"prefs", {{}, {}}},
        {"log", {{}, {}}},
        {"shot", {{Arg::Word}, {}}},
        {"quit", {{}, {}}},
        {"ads", {{Arg::Word}, {Arg::Word, Arg::Word}}},
        {"loading", {{}, {}}},
        {"waitgame", {{}, {}}},
        {"events", {{}, {Arg::Int}}},
        {"screen", {{Arg::Int, Arg::Int}, {}}},
    };
    return k;
}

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

/// The bounds of a numeric argument: command, argument position, range.
/// Beyond them a value means nothing useful (an hour of frames, a finger far
/// off the screen) and would overflow the conversions that apply it.
struct Limit {
    const char* command;
    size_t arg;
    double lo, hi;
};

constexpr double kMaxFrames = 216000;  // an hour of game time
constexpr double kMaxWaitSeconds = 3600;
constexpr double kMaxPixels = 100000;
constexpr double kMaxWorld = 1000;
constexpr double kMaxDegrees = 3600;
/// Headless screens from a small window's to a large tablet's, in pixels.
constexpr double kMinScreenPixels = 64;
constexpr double kMaxScreenPixels = 4096;

constexpr Limit kLimits[] = {
    {"frames", 0, 0, kMaxFrames},
    {"wait", 0, 0, kMaxWaitSeconds},
    {"down", 0, -kMaxPixels, kMaxPixels},
    {"down", 1, -kMaxPixels, kMaxPixels},
    {"move", 0, -kMaxPixels, kMaxPixels},
    {"move", 1, -kMaxPixels, kMaxPixels},
    {"place", 0, 0, Constant::MAX_INDEX},
    {"place", 1, -kMaxWorld, kMaxWorld},
    {"place", 2, -kMaxWorld, kMaxWorld},
    {"place", 3, -kMaxDegrees, kMaxDegrees},
    {"screen", 0, kMinScreenPixels, kMaxScreenPixels},
    {"screen", 1, kMinScreenPixels, kMaxScreenPixels},
};

std::string Shown(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

/// Empty when every numeric argument of `c` is within its bounds.
std::string CheckLimits(const ScriptCommand& c) {
    for (const Limit& l : kLimits) {
        if (c.name != l.command || l.arg >= c.args.size()) continue;
        double v = 0;
        if (!ParseFloat(c.args[l.arg], v)) continue;  // the type check has spoken
        if (v < l.lo || v > l.hi)
            return "'" + c.name + "': " + c.args[l.arg] + " is out of range (" + Shown(l.lo) + " to " +
                   Shown(l.hi) + ")";
    }
    return {};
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

bool ActsOnTheGameDirectly(const std::string& name) {
    // The recorder notes a change of screen itself, in the layout's pixels
    // that its pointer positions are in, however the change came.
    static const std::set<std::string> kThroughInputOrReadOnly = {
        "frames", "wait", "down", "move", "up", "key", "press", "pause", "resume",
        "play", "state", "prefs", "log", "shot", "quit", "loading", "waitgame", "events", "screen"};
    return !kThroughInputOrReadOnly.contains(name);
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
        auto it = Commands().find(c.name);
        auto where = [&] { return "line " + std::to_string(lineNo) + ": "; };
        if (it == Commands().end()) {
            error = where() + "unknown command '" + c.name + "'";
            return std::nullopt;
        }
        const Signature& sig = it->second;
        if (c.args.size() < sig.required.size()) {
            error = where() + "'" + c.name + "' is missing an argument";
            return std::nullopt;
        }
        if (c.args.size() > sig.required.size() + sig.optional.size()) {
            error = where() + "'" + c.name + "' has too many arguments";
            return std::nullopt;
        }
        for (size_t i = 0; i < c.args.size(); ++i) {
            Arg a = i < sig.required.size() ? sig.required[i] : sig.optional[i - sig.required.size()];
            if (std::string why = CheckArg(a, c.args[i]); !why.empty()) {
                error = where() + "'" + c.name + "': " + why;
                return std::nullopt;
            }
        }
        if (c.name == "loading" && !out.empty()) {
            error = where() + "'loading' must be the first command";
            return std::nullopt;
        }
        if (std::string why = CheckLimits(c); !why.empty()) {
            error = where() + why;
            return std::nullopt;
        }
        if (c.name == "press") {
            if (std::string why = CheckPress(c.args[0], c.args[1]); !why.empty()) {
                error = where() + why;
                return std::nullopt;
            }
        }
        if (c.name == "ads") {
            if (std::string why = AdsCommands::Check(c.args); !why.empty()) {
                error = where() + why;
                return std::nullopt;
            }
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
        const auto& a = c.args;
        const std::string& n = c.name;
        // Input, frames and the background reach the recording on their own;
        // what else acts on the game goes into it as the command itself.
        if (ActsOnTheGameDirectly(n)) app.RecordCommand(CommandLine(c));
        GameManager* gm = app.board();
        const bool needsGame = n == "press" || n == "place";
        if (needsGame && !gm) {
            err << "line " << c.line << ": " << n << ": the game scene is not up yet (add waitgame)\n";
            return 3;
        }
        if (n == "loading") {
            // Read before the game boots (StartsAtLoading).
        } else if (n == "waitgame" || (n == "play" && !gm)) {
            if (!WaitForGame(app)) {
                err << "line " << c.line << ": " << n << ": the loading screen did not let the game in\n";
                return 3;
            }
            gm = app.board();
        }
        if (n == "frames") {
            Frames(app, I(a[0]));
        } else if (n == "wait") {
            // 0.3 s is 18 frames, not 19: drop the rounding noise of S × 60.
            Frames(app, static_cast<long long>(std::ceil(F(a[0]) * 60.0 - 1e-6)));
        } else if (n == "down") {
            engine::Input::Feed(engine::PointerPhase::Down, OnOutput(a));
        } else if (n == "move") {
            engine::Input::Feed(engine::PointerPhase::Move, OnOutput(a));
        } else if (n == "up") {
            engine::Input::Feed(engine::PointerPhase::Up, engine::Input::mousePosition());
        } else if (n == "key") {
            engine::Input::KeyDown(a[0]);
        } else if (n == "press") {
            // Only what a finger could reach: a press that cannot land is the
            // script's fault or the game's, and either way the run stops here.
            ButtonReach r = FindForFinger(a[0], a[1]);
            if (!r.check.reachable()) {
                err << "line " << c.line << ": " << r.why << '\n';
                return 3;
            }
            Tap(r.check);
        } else if (n == "pause") {
            app.Pause(true);
        } else if (n == "resume") {
            app.Pause(false);
        } else if (n == "play") {
            if (!HomeIsOpen()) {
                app.RecordCommand("play");
                gm->Play();
            } else {
                ButtonReach r = FindForFinger("Home", "OnPlayClick");
                int waited = 0;
                // The home pop-up may still be opening behind the shield.
                while (r.button && !r.check.reachable() && waited < kPlayWaitFrames) {
                    Step(app);
                    ++waited;
                    r = FindForFinger("Home", "OnPlayClick");
                }
                if (!r.check.reachable()) {
                    err << "line " << c.line << ": play: the home pop-up's play button cannot be reached (" << r.why
                        << ")\n";
                    return 3;
                }
                Tap(r.check);
                for (waited = 0; HomeIsOpen() && waited < kPlayWaitFrames; ++waited) Step(app);
                if (HomeIsOpen()) {
                    err << "line " << c.line << ": play: the home pop-up did not close\n";
                    return 3;
                }
            }
        } else if (n == "place") {
            float rot = a.size() > 3 ? static_cast<float>(F(a[3])) : 0.0f;
            gm->RestoreBlock({static_cast<float>(F(a[1])), static_cast<float>(F(a[2])), 0}, {0, 0, rot},
                             static_cast<int>(I(a[0])));
        } else if (n == "pref") {
            long long v;
            if (ParseInt(a[1], v) && v >= INT32_MIN && v <= INT32_MAX)
                engine::Preferences::SetInt(a[0], static_cast<int>(v));
            else
                engine::Preferences::SetString(a[0], a[1]);
        } else if (n == "state") {
            out << Printable(DumpState(app)) << '\n';
        } else if (n == "prefs") {
            nlohmann::ordered_json j = nlohmann::ordered_json::object();
            for (const auto& [k, v] : engine::Preferences::Snapshot()) j[k] = v;
            out << Printable(j) << '\n';
        } else if (n == "log") {
            nlohmann::ordered_json j = nlohmann::ordered_json::array();
            for (const auto& l : engine::Log::TakeNew())
                j.push_back({{"level", engine::ToString(l.level)}, {"text", l.text}});
            out << Printable(j) << '\n';
        } else if (n == "shot") {
            std::string why;
            if (!app.Screenshot(a[0], &why)) {
                err << "line " << c.line << ": screenshot failed: " << why << '\n';
                return 3;
            }
        } else if (n == "ads") {
            std::string why;
            if (!AdsCommands::Run(a, why)) {
                err << "line " << c.line << ": " << why << '\n';
                return 3;
            }
        } else if (n == "screen") {
            engine::Screen::SetOutputSize(static_cast<int>(I(a[0])), static_cast<int>(I(a[1])));
        } else if (n == "events") {
            size_t count = a.empty() ? kDefaultEventCount : static_cast<size_t>(I(a[0]));
            nlohmann::json j = nlohmann::json::array();
            for (const auto& e : platform::EventLog::Last(count)) j.push_back(e);
            out << j.dump() << '\n';
        } else if (n == "quit") {
            break;
        }
        out.flush();
    }
    return 0;
}

}  // namespace pellix
