#include "tools/explorer.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "app/ads_commands.h"
#include "app/launch.h"
#include "app/script_runner.h"
#include "app/state_dump.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/time.h"
#include "engine/ui/finger.h"
#include "engine/ui/ui_system.h"
#include "game/board/block.h"
#include "game/board/block_index_controller.h"
#include "game/board/constant.h"
#include "game/board/game_manager.h"
#include "game/core/extension_methods.h"
#include "game/persistence/game_data.h"
#include "game/scenes/game_app.h"
#include "game/screens/coin_holder.h"
#include "game/screens/finger.h"
#include "game/layout/screen_catalog.h"
#include "game/screens/state_game.h"
#include "game/screens/state_manager.h"
#include "game/screens/shop_hammer.h"
#include "game/screens/shop_hammer_color.h"
#include "game/screens/state_booster_hammer.h"
#include "game/screens/state_booster_hammer_color.h"
#include "game/screens/state_start_from.h"
#include "tools/aim_policy.h"

namespace pellix::explore {

namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

/// Broken invariant: the run stops at the first one.
struct Broken {
    std::string invariant;
    std::string detail;
};

constexpr const char* kNoLock = "no lock";
/// Frames that game time may stand still with nothing on screen to hold it.
constexpr int kFreezeGrace = 90;
/// Frames that one control may lie under another (an offer sliding in).
constexpr int kCoverGrace = 36;
/// Real seconds after a paid continue by which the round must be revived: it
/// resumes 0.8 s after the tap, and a few quick steps (taps, a back key, a
/// short wait) can all pass within that.
constexpr double kReviveGrace = 2.0;
constexpr const char* kLedger = "the ledger balances";
constexpr const char* kShown = "what is shown is true";
constexpr const char* kUncovered = "nothing covers a control";
constexpr const char* kNoError = "no error";

std::string Num(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

/// A screen counts as settled when no transition runs and the top pop-up has
/// faded all the way in.
bool Settled() {
    StateManager* sm = StateManager::instance();
    if (!sm) return true;
    if (sm->IsBusy() || sm->IsShieldOn()) return false;
    if (sm->ShowingPopups().empty()) return true;
    GameState* top = sm->ShowingPopups().back();
    return !top->_canvasGroup || top->_canvasGroup->alpha >= 1;
}

bool AdvertOnScreen(const Json& ads) {
    return (ads.contains("showing") && !ads["showing"].is_null()) || (ads.contains("loading") && ads["loading"] == true);
}

/// The number a stock or counter text shows ("×3" → 3); none without digits.
std::optional<long long> ShownNumber(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9') digits += c;
    if (digits.empty() || digits.size() > 15) return std::nullopt;
    return std::stoll(digits);
}

// ---- Invariants on the game as it stands -------------------------------------

/// Whenever game time stands still, something the player sees holds it.
std::optional<Broken> CheckFrozenTime(bool paused) {
    StateManager* sm = StateManager::instance();
    if (!sm || paused || engine::Time::timeScale() > 0) return std::nullopt;
    if (!sm->ShowingPopups().empty()) return std::nullopt;
    Json ads = AdsCommands::State();
    if (AdvertOnScreen(ads)) return std::nullopt;
    std::string holders;
    for (const auto& h : sm->TimeHolders()) holders += (holders.empty() ? "" : ", ") + h;
    return Broken{kNoLock, "game time stands still with no pop-up and no advert open (held by: " +
                               (holders.empty() ? std::string("nothing named") : holders) + ")"};
}

/// Every active, visible button of the top screen takes the touch at its centre.
std::optional<Broken> CheckUncovered() {
    StateManager* sm = StateManager::instance();
    GameState* top = TopScreen();
    if (!sm || !top || !Settled()) return std::nullopt;
    if (AdvertOnScreen(AdsCommands::State())) return std::nullopt;  // the advert covers all, by design
    const engine::ui::UiSystem* ui = engine::ui::UiSystem::Current();
    std::vector<engine::Transform*> todo{&top->transform()};
    for (size_t i = 0; i < todo.size(); ++i) {
        const engine::GameObject& o = todo[i]->gameObject();
        if (o.IsDestroyed() || !o.activeSelf()) continue;
        if (auto* b = o.GetComponent<engine::ui::Button>(); b && b->isActiveAndEnabled()) {
            engine::ui::FingerCheck c = engine::ui::CheckFinger(ui, *b);
            if (c.reach == engine::ui::Reach::Covered)
                return Broken{kUncovered, top->Name() + " " + b->handlerName + " (" + engine::ui::PathOf(o) +
                                              ") is " + c.Describe()};
        }
        for (engine::Transform* k : todo[i]->children()) todo.push_back(k);
    }
    return std::nullopt;
}

/// The texts on screen say what the game holds. `quiet`: no count-up can
/// still be running (nothing changed for a while).
std::optional<Broken> CheckShown(GameApp& app, bool quietCoins, bool quietScore) {
    StateManager* sm = StateManager::instance();
    GameManager* gm = app.board();
    if (!sm || !gm) return std::nullopt;
    const int coins = GameData::GetGem();
    // What a player sees is on the top screen: a pop-up covers the screens
    // below it, whose texts are refreshed when it closes.
    GameState* top = TopScreen();
    auto onTop = [&](const engine::GameObject& o) {
        for (const engine::Transform* t = &o.transform(); t; t = t->parent())
            if (top && t == &top->transform()) return true;
        return false;
    };
    if (quietCoins) {
        for (CoinHolder* h : sm->CoinHolders) {
            if (!h || !h->CoinValue || !h->gameObject().activeInHierarchy() || !onTop(h->gameObject())) continue;
            if (h->CoinValue->text != std::to_string(coins))
                return Broken{kShown, "a coin counter (" + engine::ui::PathOf(h->gameObject()) + ") shows " +
                                          h->CoinValue->text + " while the balance is " + std::to_string(coins)};
        }
    }
    Json s = DumpState(app);
    // Stock texts a player sees: the HUD's while no pop-up covers it, and
    // the top pop-up's own.
    auto checkStock = [&](const engine::ui::Text* t, const char* what, long long want) -> std::optional<Broken> {
        if (!t || !t->gameObject().activeInHierarchy() || !onTop(t->gameObject())) return std::nullopt;
        auto shown = ShownNumber(t->text);
        if (shown && *shown != want)
            return Broken{kShown, std::string("the ") + what + " stock text shows " + t->text + " while the stock is " +
                                      std::to_string(want)};
        return std::nullopt;
    };
    const int hammers = GameData::BoosterHammerQuanlity(), colours = GameData::BoosterColorQuanlity();
    if (StateGame* hud = sm->StateGame) {
        if (auto b = checkStock(hud->HammerQuanlity, "HUD's hammer", hammers)) return b;
        if (auto b = checkStock(hud->BoosterColorQuanlity, "HUD's colour hammer", colours)) return b;
    }
    if (auto* p = dynamic_cast<StateBoosterHammer*>(sm->FindPopupByName("BoosterHammer")))
        if (auto b = checkStock(p->StockText, "hammer pop-up's", hammers)) return b;
    if (auto* p = dynamic_cast<StateBoosterHammerColor*>(sm->FindPopupByName("BoosterHammerColor")))
        if (auto b = checkStock(p->StockText, "colour hammer pop-up's", colours)) return b;
    if (auto* p = dynamic_cast<ShopHammer*>(sm->FindPopupByName("ShopHammer")))
        if (auto b = checkStock(p->HammerQuanlity, "hammer shop's", hammers)) return b;
    if (auto* p = dynamic_cast<ShopHammerColor*>(sm->FindPopupByName("ShopHammerColor")))
        if (auto b = checkStock(p->HammerColorQuanlity, "colour hammer shop's", colours)) return b;
    const std::string score = ExtensionMethods::ConvertToSmallText(gm->Score(), 10);
    if (s["continue"].is_object() && s["continue"]["score"] != score)
        return Broken{kShown, "Continue shows the score " + s["continue"]["score"].get<std::string>() +
                                  " for a round of " + score};
    if (s["gameOver"].is_object() && s["gameOver"]["countUpDone"] == true) {
        // Game over shows the round that ended; by then the board is the next
        // round's, so only the best is checked against the store.
        const std::string best = ExtensionMethods::ConvertToSmallText(GameData::GetHighestScore(), 4);
        if (s["gameOver"]["best"] != best)
            return Broken{kShown, "Game over shows the best " + s["gameOver"]["best"].get<std::string>() +
                                      " while the stored best is " + best};
    }
    StateGame* hud = sm->StateGame;
    if (quietScore && hud && hud->Score && sm->ShowingPopups().empty() && engine::Time::timeScale() > 0 &&
        gm->MergingBlocks().empty() && hud->Score->text != score)
        return Broken{kShown, "the HUD shows the score " + hud->Score->text + " for a round of " + score};
    return std::nullopt;
}

/// No error line, nor an "Unknown ..." one, since the last look.
std::optional<Broken> CheckLog(std::deque<std::string>& recentLog) {
    for (const engine::LogLine& l : engine::Log::TakeNew()) {
        recentLog.push_back(std::string(engine::ToString(l.level)) + ": " + l.text);
        if (recentLog.size() > 8) recentLog.pop_front();
        if (l.level == engine::LogLevel::Error || l.text.rfind("Unknown", 0) == 0)
            return Broken{kNoError, std::string(engine::ToString(l.level)) + ": " + l.text};
    }
    return std::nullopt;
}

/// An open pop-up gives the finger something to press, if not at once then
/// within a few seconds (some buttons show after a delay); `frames` moves the
/// game on while it waits.
std::optional<Broken> CheckReachableControl(const std::function<void(int)>& frames) {
    StateManager* sm = StateManager::instance();
    if (!sm || sm->ShowingPopups().empty()) return std::nullopt;
    for (int waited = 0; waited <= 360; waited += 10) {
        if (AdvertOnScreen(AdsCommands::State())) return std::nullopt;
        if (Settled() && !ReachableButtonsOnTop().empty()) return std::nullopt;
        if (sm->ShowingPopups().empty()) return std::nullopt;
        frames(10);
    }
    GameState* top = TopScreen();
    return Broken{kNoLock, "the pop-up " + (top ? top->Name() : std::string("?")) +
                               " has no control a finger can reach for 6 s"};
}

/// Handlers that lead away from a pop-up, most wanted first: the way back to
/// play that a player would look for.
const std::vector<std::string>& WayBack() {
    static const std::vector<std::string> k = {
        "OnCloseClicked", "OnCloseClick", "OnNothanksClicked", "OnNoThanksClicked", "OnLaterClicked",
        "OnContinueClick", "OnStartClicked", "OnClaimClicked", "OnRestartClicked", "OnPlayClick", "OnActionClick"};
    return k;
}

class Explorer {
public:
    explicit Explorer(const Options& o) : options_(o), rng_(o.seed * 0x9E3779B97F4A7C15ull + 1) {}

    Result Run() {
        if (!Prepare()) return result_;
        GameData::SetLedgerListener([this](const LedgerEntry& e) { ledger_.push_back(e); });
        Launch();
        for (int i = 0; i < options_.steps && result_.ok; ++i) {
            step_ = i;
            if (options_.beforeStep) options_.beforeStep(*app_, i);
            StepOnce();
            if (result_.ok && options_.escapeEvery > 0 && (i + 1) % options_.escapeEvery == 0) Escape();
            result_.steps = i + 1;
        }
        if (result_.ok) Escape();
        GameData::SetLedgerListener({});
        Finish();
        return result_;
    }

private:
    // ---- Set-up ---------------------------------------------------------------

    bool Prepare() {
        std::error_code ec;
        if (options_.outDir.empty()) {
            std::string pattern = (fs::temp_directory_path() / "pellix-explore-XXXXXX").string();
            if (!::mkdtemp(pattern.data())) {
                Fail("set-up", "cannot make a folder in " + fs::temp_directory_path().string());
                return false;
            }
            out_ = pattern;
            ownOut_ = true;
        } else {
            out_ = options_.outDir;
            fs::create_directories(out_, ec);
        }
        data_ = out_ / ("data-" + std::to_string(options_.seed));
        fs::remove_all(data_, ec);
        fs::create_directories(data_, ec);
        if (ec) {
            Fail("set-up", "cannot make the data folder " + data_.string() + ": " + ec.message());
            return false;
        }
        for (const ScreenEntry& e : ScreenCatalog::All())
            for (const std::string& h : e.handlers) result_.coverage.catalogue.insert(e.name + " " + h);
        return true;
    }

    /// How the ad network behaves this launch: fills, failures, the reward
    /// before or after the close, doubled events.
    std::string AdSettings() {
        Json j;
        j["seed"] = rng_() % 1000000;
        j["latency"] = Pick<double>({0.05, 0.25, 0.6});
        j["fill"] = {{"banner", Chance(0.8)}, {"interstitial", Chance(0.8)}, {"rewarded", Chance(0.85)}};
        j["loadFailure"] = {{"interstitial", Pick<double>({0, 0.2})}, {"rewarded", Pick<double>({0, 0.2})}};
        j["showFailure"] = {{"interstitial", Pick<double>({0, 0.1})}, {"rewarded", Pick<double>({0, 0.1})}};
        videoSeconds_ = Pick<double>({3, 8});
        j["videoSeconds"] = videoSeconds_;
        j["interstitialSeconds"] = Pick<double>({2, 5});
        j["closeAfter"] = Pick<double>({1, 2});
        lateRewards_ = Chance(0.4);
        j["rewardEvent"] = lateRewards_ ? "after" : "before";
        j["lateReward"] = Pick<double>({0.2, 0.6, 1.4});
        const double duplicates = Pick<double>({0, 0, 0.3});
        doubled_ = duplicates > 0;
        j["duplicates"] = duplicates;
        return j.dump();
    }

    void Launch() {
        ++result_.launches;
        GameOptions o;
        o.headless = true;
        o.seed = options_.seed * 1000 + static_cast<std::uint64_t>(result_.launches);
        o.dataDir = data_.string();
        o.gameServices = true;
        o.adsSettings = AdSettings();
        std::string why;
        o.makeServices = GameServicesFor(o, why);
        if (!o.makeServices) {
            Fail("set-up", "the explorer's own ad settings are refused (" + why + "): " + o.adsSettings);
            return;
        }
        recording_ = out_ / ("launch-" + std::to_string(options_.seed) + ".pxr");
        o.recordPath = recording_.string();
        app_ = std::make_unique<GameApp>(o);
        paused_ = false;
        recklessColumn_.reset();
        if (Chance(0.4)) recklessColumn_ = Int(-2, 2);
        coins_ = GameData::GetGem();
        hammers_ = GameData::BoosterHammerQuanlity();
        colorHammers_ = GameData::BoosterColorQuanlity();
        best_ = std::max(best_, GameData::GetHighestScore());
        ledger_.clear();
        lastScore_ = -1;
        coinsChangedAt_ = scoreChangedAt_ = 0;
        rewardsEarned_ = rewardsPaid_ = 0;
        reviveDue_.reset();
        Say("launch " + std::to_string(result_.launches) + " (seed " + std::to_string(o.seed) + ", ads " +
            o.adsSettings + ")");
    }

    void Quit() {
        if (!app_) return;
        app_->FinishRecording();
        app_.reset();
    }

    void Finish() {
        if (app_ && app_->board()) {
            Json end = DumpState(*app_);
            for (const char* volatileKey : {"realtime", "sounds", "haptics"}) end.erase(volatileKey);
            result_.finalState = end.dump();
        }
        if (app_) app_->FinishRecording();
        result_.lastRecording = recording_.string();
        if (!result_.ok) {
            // Keep the launch that broke, and say what happened before.
            std::error_code ec;
            const std::string base = "explore-" + std::to_string(options_.seed);
            if (app_) app_->FinishRecording();
            result_.replayPath = (out_ / (base + ".pxr")).string();
            fs::copy_file(recording_, result_.replayPath, fs::copy_options::overwrite_existing, ec);
            if (ec) result_.replayPath.clear();
            result_.reportPath = (out_ / (base + ".txt")).string();
            std::ofstream report(result_.reportPath);
            report << "seed " << options_.seed << ", step " << result_.steps << ", launch " << result_.launches
                   << "\nbroken: " << result_.invariant << "\n" << result_.detail << "\n\nlast steps:\n";
            for (const std::string& s : result_.lastSteps) report << "  " << s << "\n";
            report << "\nlast log lines:\n";
            for (const std::string& l : recentLog_) report << "  " << l << "\n";
            report << "\nreplay: pellix --headless --replay " << result_.replayPath << " --script - <<< state\n";
        }
        app_.reset();
        if (ownOut_ && result_.ok) {
            std::error_code ec;
            fs::remove_all(out_, ec);
        }
    }

    // ---- Randomness -------------------------------------------------------------

    double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool Chance(double p) { return Uniform(0, 1) < p; }
    template <class T>
    T Pick(std::initializer_list<T> xs) {
        return *(xs.begin() + Int(0, static_cast<int>(xs.size()) - 1));
    }

    // ---- Driving the game ----------------------------------------------------------

    /// Runs script lines through the runner, as a script would.
    bool Cmd(const std::string& lines) {
        if (!result_.ok || !app_) return false;
        std::istringstream in(lines);
        std::string error;
        auto commands = ScriptRunner::Parse(in, error);
        if (!commands) {
            Fail("set-up", "the explorer wrote a bad line: " + error);
            return false;
        }
        std::ostringstream out, err;
        if (ScriptRunner::Run(*app_, *commands, out, err) != 0) {
            Fail(kNoLock, "the runner refused '" + lines + "': " + err.str());
            return false;
        }
        return true;
    }

    void Frames(int n) { Cmd("frames " + std::to_string(n)); }

    void Say(const std::string& what) {
        std::string line = "#" + std::to_string(step_) + " " + what;
        result_.lastSteps.push_back(line);
        if (result_.lastSteps.size() > 20) result_.lastSteps.erase(result_.lastSteps.begin());
        if (options_.trace) options_.trace(line);
    }

    void Fail(const std::string& invariant, const std::string& detail) {
        if (!result_.ok) return;
        result_.ok = false;
        result_.invariant = invariant;
        result_.detail = detail;
        Say("BROKEN " + invariant + ": " + detail);
    }

    void Fail(const Broken& b) { Fail(b.invariant, b.detail); }

    /// Frames until the screens settle (at most three seconds).
    void Settle() {
        for (int i = 0; i < 180 && !Settled() && result_.ok; ++i) Frames(1);
    }

    std::string TopName() {
        GameState* top = TopScreen();
        return top ? top->Name() : std::string("none");
    }

    // ---- Steps ------------------------------------------------------------------

    enum class Kind { Tap, Shoot, Hold, Booster, WaitShort, WaitLong, Background, Relaunch, Back, Advert, Fill, Place };

    void StepOnce() {
        const Weights& w = options_.weights;
        const Json ads = AdsCommands::State();
        const bool advert = AdvertOnScreen(ads);
        const std::string top = TopName();
        const bool booster = top == "BoosterHammer" || top == "BoosterHammerColor";
        std::vector<std::pair<Kind, double>> kinds = {
            {Kind::Tap, advert ? 0 : w.tap},
            {Kind::Shoot, recklessColumn_ ? 4 * w.shoot : w.shoot},
            {Kind::Hold, w.hold},
            {Kind::Booster, booster ? w.booster : 0},
            {Kind::WaitShort, w.waitShort},
            {Kind::WaitLong, w.waitLong},
            {Kind::Background, w.background},
            {Kind::Relaunch, w.relaunch},
            {Kind::Back, w.back},
            {Kind::Advert, advert ? w.advert : 0},
            {Kind::Fill, w.fill},
            {Kind::Place, w.place},
        };
        double total = 0;
        for (const auto& k : kinds) total += k.second;
        double r = Uniform(0, total);
        Kind kind = Kind::WaitShort;
        for (const auto& k : kinds) {
            if (r < k.second) {
                kind = k.first;
                break;
            }
            r -= k.second;
        }
        Before before = Take();
        tapped_.clear();
        stepScreens_ = {top};
        switch (kind) {
            case Kind::Tap: Tap(); break;
            case Kind::Shoot: Shoot(); break;
            case Kind::Hold: Hold(); break;
            case Kind::Booster: Smash(); break;
            case Kind::WaitShort: Wait(Int(1, 60)); break;
            case Kind::WaitLong: Wait(Int(180, 720)); break;
            case Kind::Background: Background(); break;
            case Kind::Relaunch: Relaunch(); break;
            case Kind::Back: Say("back key on " + top); Cmd("key escape"); break;
            case Kind::Advert: Advert(ads); break;
            case Kind::Fill: Fill(); break;
            case Kind::Place: Place(); break;
        }
        if (!result_.ok) return;
        Settle();
        stepScreens_.insert(TopName());
        Check(before);
    }

    void Tap() {
        std::vector<engine::ui::Button*> buttons = ReachableButtonsOnTop();
        GameState* top = TopScreen();
        if (buttons.empty() || !top) {
            Wait(Int(1, 30));
            return;
        }
        engine::ui::Button* b = buttons[static_cast<size_t>(Int(0, static_cast<int>(buttons.size()) - 1))];
        const std::string screen = top->Name();
        const std::string key = screen + " " + b->handlerName;
        Say(PressReaches(*b, screen) ? "press " + key : "tap " + engine::ui::PathOf(b->gameObject()) + " on " + screen);
        tapped_ = key;
        Touch(*b, screen);
        Frames(Int(1, 20));
    }

    /// Whether the runner's `press SCREEN HANDLER` lands on this very button:
    /// `press` takes the screen's first reachable button with a handler that
    /// the catalogue knows, so a button without a handler, or one of two with
    /// the same handler, is only reached by its place.
    static bool PressReaches(const engine::ui::Button& b, const std::string& screen) {
        return !b.handlerName.empty() && ScreenCatalog::HasHandler(screen, b.handlerName) &&
               FindForFinger(screen, b.handlerName).button == &b;
    }

    /// A finger on `b`: by name when `press` lands on it (and the coverage
    /// counts it tapped), else a tap at its centre.
    void Touch(const engine::ui::Button& b, const std::string& screen) {
        if (PressReaches(b, screen)) {
            const std::string key = screen + " " + b.handlerName;
            result_.coverage.tapped.insert(key);
            Cmd("press " + key);
            return;
        }
        engine::ui::FingerCheck c = engine::ui::CheckFinger(engine::ui::UiSystem::Current(), b);
        Cmd("down " + Num(c.centre.x) + " " + Num(c.centre.y) + "\nup");
    }

    void Shoot() {
        // Mostly where a player would aim; now and then anywhere.
        // A reckless launch piles everything into one column, so that rounds
        // end and the pop-ups of the end come.
        float x = 0;
        if (recklessColumn_) x = static_cast<float>(*recklessColumn_);
        else if (app_->board() && Chance(0.75)) x = ChooseAimX(*app_->board());
        else x = static_cast<float>(Uniform(-2.6, 2.6));
        const float px = 540 + x / 0.012f;
        Say("shoot at x " + Num(x));
        Cmd("down 540 1200\nframes " + std::to_string(Int(1, 6)) + "\nmove " + Num(std::round(px)) +
            " 1200\nframes 1\nup");
        Frames(Int(20, 60));
    }

    void Hold() {
        const int x = Int(0, GameApp::kHeadlessWidth - 1), y = Int(0, GameApp::kHeadlessHeight - 1);
        const int frames = Int(5, 150);
        const int x2 = std::clamp(x + Int(-300, 300), 0, GameApp::kHeadlessWidth - 1);
        Say("hold at " + std::to_string(x) + "," + std::to_string(y) + " for " + std::to_string(frames) +
            " frames, let go at " + std::to_string(x2));
        Cmd("down " + std::to_string(x) + " " + std::to_string(y) + "\nframes " + std::to_string(frames) + "\nmove " +
            std::to_string(x2) + " " + std::to_string(y) + "\nup");
    }

    void Smash() {
        GameManager* gm = app_->board();
        if (!gm || gm->Blocks().empty()) {
            Wait(Int(1, 30));
            return;
        }
        Json s = DumpState(*app_);
        const Json& blocks = s["blocks"];
        const Json& b = blocks[static_cast<size_t>(Int(0, static_cast<int>(blocks.size()) - 1))];
        Say("smash the " + std::to_string(1 << std::min(30, b["index"].get<int>() + 1)) + " at " + Num(b["sx"]) +
            "," + Num(b["sy"]) + " on " + TopName());
        Cmd("down " + Num(std::round(b["sx"].get<double>())) + " " + Num(std::round(b["sy"].get<double>())) +
            "\nframes 3\nup");
        Frames(Int(10, 40));
    }

    void Wait(int frames) {
        Say("wait " + std::to_string(frames) + " frames");
        Frames(frames);
    }

    void Background() {
        const int away = Int(1, 120);
        Say("to the background for " + std::to_string(away) + " frames and back");
        paused_ = true;
        Cmd("pause\nframes " + std::to_string(away));
        paused_ = false;
        Cmd("resume");
    }

    void Relaunch() {
        GameManager* gm = app_->board();
        // The phone saves the board when the game leaves the foreground; the
        // next launch's PLAY must bring back the same cubes.
        Cmd("pause");
        savedBoard_.clear();
        if (gm && gm->IsStarted() && !gm->IsFinish() && GameData::HasSaveGame())
            for (Block* b : gm->Blocks()) {
                const auto* body = b->gameObject().GetComponent<engine::Rigidbody>();
                const engine::Vec3 v = body ? body->velocity() : engine::Vec3{};
                const bool resting = !b->IsShooting() && v.x * v.x + v.y * v.y < 0.01f;
                savedBoard_.push_back({b->Index(), b->transform().position().x, b->transform().position().y, resting});
            }
        savedScore_ = gm ? gm->Score() : 0;
        if (auto b = CheckStoredBoard()) return Fail(*b);
        Say("quit and relaunch" + (savedBoard_.empty() ? std::string() : " (" + std::to_string(savedBoard_.size()) +
                                                                          " cubes stored)"));
        Quit();
        Launch();
    }

    /// The board stored when the game left the foreground holds every cube
    /// of the board as it was, where it was.
    std::optional<Broken> CheckStoredBoard() {
        if (savedBoard_.empty()) return std::nullopt;
        Json stored = Json::parse(GameData::GetGameData(), nullptr, false);
        if (!stored.is_object() || !stored["blocks"].is_array())
            return Broken{kShown, "the board stored at the quit cannot be read back"};
        std::vector<Cube> left = savedBoard_;
        for (const Json& b : stored["blocks"]) {
            const int index = b.value("index", -1);
            const float x = b.value("posX", 1e9f), y = b.value("posY", 1e9f);
            auto it = std::find_if(left.begin(), left.end(), [&](const Cube& c) {
                return c.index == index && std::fabs(c.x - x) < 1e-3f && std::fabs(c.y - y) < 1e-3f;
            });
            if (it == left.end())
                return Broken{kShown, "the stored board holds a cube of index " + std::to_string(index) + " at (" +
                                          Num(x) + ", " + Num(y) + ") that the board did not have"};
            left.erase(it);
        }
        if (!left.empty())
            return Broken{kShown, "the stored board lacks " + std::to_string(left.size()) + " of the board's cubes"};
        return std::nullopt;
    }

    struct Cube {
        int index;
        float x, y;
        /// Cubes in motion at the quit are held to their number, not their place.
        bool resting = true;
    };

    /// The board PLAY brought back holds the cubes stored at the quit.
    std::optional<Broken> CheckRestored() {
        GameManager* gm = app_->board();
        StateManager* sm = StateManager::instance();
        if (savedBoard_.empty() || !gm || !sm) return std::nullopt;
        // The first step that leaves the home pop-up for the board (a tap, a
        // hold, the back key) is the one that brought the board back.
        const auto open = sm->ShowingPopupNames();
        if (std::find(open.begin(), open.end(), "Home") != open.end() || !gm->IsStarted()) return std::nullopt;
        std::vector<Cube> want;
        want.swap(savedBoard_);
        // Equal cubes that the freeze of a pop-up kept apart at the quit may
        // merge as soon as the board is back; points mark each such merge.
        if (gm->Score() > savedScore_) {
            if (gm->Blocks().size() > want.size() + 1)
                return Broken{kShown, "the restored board has " + std::to_string(gm->Blocks().size()) +
                                          " cubes where " + std::to_string(want.size()) + " were stored"};
            return std::nullopt;
        }
        std::vector<Cube> have;
        for (Block* b : gm->Blocks())
            if (b != gm->CurrentInitBlock())
                have.push_back({b->Index(), b->transform().position().x, b->transform().position().y});
        // A pair sliding together has left the board's list and not yet
        // become its merged cube.
        for (Block* b : gm->MergingBlocks())
            have.push_back({b->Index(), b->transform().position().x, b->transform().position().y});
        // The board settles under physics from the moment it is back (a
        // leaning tower falls), so cubes are held to their numbers here;
        // where they lay is the stored text's business, checked at the quit.
        // A range that moved up at the quit (a level up whose pop-up never
        // came) takes the cubes below its new lowest number on the way back.
        const int lowest = BlockIndexController::instance() ? BlockIndexController::instance()->BotLimit() : 0;
        for (const Cube& w : want) {
            if (w.index < lowest) continue;
            auto it = std::find_if(have.begin(), have.end(), [&](const Cube& h) { return h.index == w.index; });
            if (it == have.end())
                return Broken{kShown, "the stored board's cube of index " + std::to_string(w.index) + " at (" +
                                          Num(w.x) + ", " + Num(w.y) + ") is not on the restored board"};
            have.erase(it);
        }
        if (!have.empty())
            return Broken{kShown, "the restored board has " + std::to_string(have.size()) + " cubes more than were stored"};
        return std::nullopt;
    }

    void Advert(const Json& ads) {
        const Json& showing = ads["showing"];
        if (showing.is_null()) {
            Wait(Int(5, 30));
            return;
        }
        const std::string kind = showing.value("kind", "");
        const bool earned = showing.value("rewardEarned", false);
        const std::string what = Pick<std::string>({"finish", "finish", "close", "fail", "click"});
        Say("advert (" + kind + "): " + what);
        if (kind == "rewarded" && (what == "finish" || (what == "close" && earned))) {
            ++rewardsEarned_;
            countedThisStep_ = true;
            Say("  watched to its reward (" + std::to_string(rewardsEarned_) + " this launch)");
        }
        std::string how;
        if (kind == "rewarded" && lateRewards_) how += " (reward after the close)";
        if (doubled_) how += " (events doubled)";
        result_.coverage.adverts.insert(kind + " " + what + how);
        Cmd("ads " + what);
        Frames(Int(5, 90));
    }

    void Place() {
        GameManager* gm = app_->board();
        StateManager* sm = StateManager::instance();
        if (!gm || !sm || !sm->ShowingPopups().empty() || !gm->IsStarted() || gm->IsFinish()) {
            Wait(Int(1, 30));
            return;
        }
        // One above the other over a column, high enough to clear the pile.
        // High enough for the rating and the compliment, and now and then
        // for the spawn range to move up (level up).
        const int index = std::min(Constant::MAX_INDEX - 1, std::max(gm->HighestIndex() - 1, Int(7, 12)));
        const int column = Int(-2, 2);
        Say("place two " + std::to_string(index) + "s over column " + std::to_string(column));
        Cmd("place " + std::to_string(index) + " " + std::to_string(column) + " 7.5\nplace " + std::to_string(index) +
            " " + std::to_string(column) + " 8.6");
        Frames(Int(60, 120));
    }

    void Fill() {
        const std::string kind = Pick<std::string>({"banner", "interstitial", "rewarded"});
        const bool on = Chance(0.6);
        Say(std::string("the network ") + (on ? "fills " : "stops filling ") + kind);
        result_.coverage.adverts.insert(kind + (on ? " filled" : " not filled"));
        Cmd("ads fill " + kind + (on ? " on" : " off"));
    }

    // ---- Invariants after a step ----------------------------------------------------

    struct Before {
        /// The advert on screen as the step began (null: none), and when.
        Json showing;
        std::int64_t frame = 0;
        int reviveTime = 0;
        double score = 0;
        bool startFrom = false;
    };

    Before Take() {
        Before b;
        if (GameManager* gm = app_ ? app_->board() : nullptr) {
            b.reviveTime = gm->ReviveTime();
            b.score = gm->Score();
        }
        b.startFrom = TopName() == "StartFrom";
        const Json ads = AdsCommands::State();
        b.showing = ads.contains("showing") ? ads["showing"] : Json();
        b.frame = engine::Time::frameCount();
        return b;
    }

    /// A video that was on screen as the step began and is gone at its end
    /// was closed during the step, by whatever did it (an `ads` step, or a
    /// finger on the advert's own close button): it earned its reward when
    /// it had played to its end by then.
    void CountWatched(const Before& before) {
        if (!before.showing.is_object() || before.showing.value("kind", "") != "rewarded" || countedThisStep_) return;
        const Json ads = AdsCommands::State();
        const Json& now = ads.contains("showing") ? ads["showing"] : Json();
        const double startedAt = before.showing.value("elapsed", 0.0);
        const bool gone = !now.is_object() || now.value("elapsed", 0.0) < startedAt;
        if (!gone) return;
        const double played = startedAt + static_cast<double>(engine::Time::frameCount() - before.frame) / 60.0;
        if (before.showing.value("rewardEarned", false) || played >= videoSeconds_) {
            ++rewardsEarned_;
            Say("  a video closed after playing to its end (" + std::to_string(rewardsEarned_) + " this launch)");
        }
    }

    void Check(const Before& before) {
        CountWatched(before);
        countedThisStep_ = false;
        auto count = [this](const char* what) { ++result_.coverage.checks[what]; };
        result_.coverage.screens.insert(TopName());
        if (StateManager* sm = StateManager::instance())
            for (const auto& n : sm->ShowingPopupNames()) result_.coverage.screens.insert(n);

        count(kNoError);
        if (auto b = CheckLog(recentLog_)) return Fail(*b);
        count(kNoLock);
        // Time may stand still a moment after an advert closes, while a late
        // reward can still come; longer than that is a freeze.
        for (int waited = 0; CheckFrozenTime(paused_) && waited < kFreezeGrace && result_.ok; waited += 6) Frames(6);
        if (auto b = CheckFrozenTime(paused_)) return Fail(*b);
        if (auto b = CheckReachableControl([this](int n) { Frames(n); }); b && result_.ok) return Fail(*b);
        count(kUncovered);
        // Something sliding in may pass over a button for a moment; a cover
        // that stays is a fault.
        for (int waited = 0; CheckUncovered() && waited < kCoverGrace && result_.ok; waited += 6) Frames(6);
        if (auto b = CheckUncovered()) return Fail(*b);
        count(kLedger);
        if (auto b = CheckLedger(before)) return Fail(*b);
        count(kShown);
        // Count-ups run on game time (the score) and real time (the coins):
        // a text is held to its value once enough of each has passed since
        // the value last changed.
        GameManager* gm = app_->board();
        const double score = gm ? gm->Score() : 0;
        if (score != lastScore_) scoreChangedAt_ = engine::Time::time();
        lastScore_ = score;
        if (coinsChanged_) coinsChangedAt_ = engine::Time::realtimeSinceStartup();
        const bool quietCoins = engine::Time::realtimeSinceStartup() - coinsChangedAt_ > 2.5f;
        const bool quietScore = engine::Time::time() - scoreChangedAt_ > 1.0f;
        if (auto b = CheckShown(*app_, quietCoins, quietScore)) return Fail(*b);
        if (auto b = CheckRestored()) return Fail(*b);
        const double best = GameData::GetHighestScore();
        if (!(best >= best_))
            return Fail(kShown, "the best score went down from " + Num(best_) + " to " + Num(best));
        best_ = best;
    }

    std::optional<Broken> CheckLedger(const Before& before) {
        std::vector<LedgerEntry> entries;
        entries.swap(ledger_);
        coinsChanged_ = !entries.empty();
        GameManager* gm = app_->board();
        const int revived = gm ? gm->ReviveTime() - before.reviveTime : 0;
        int spends = 0, packs1 = 0, packs3 = 0;
        for (const LedgerEntry& e : entries) {
            int& balance = e.kind == LedgerEntry::Kind::Coins     ? coins_
                           : e.kind == LedgerEntry::Kind::Hammers ? hammers_
                                                                   : colorHammers_;
            const char* name = e.kind == LedgerEntry::Kind::Coins     ? "coins"
                               : e.kind == LedgerEntry::Kind::Hammers ? "hammers"
                                                                       : "colour hammers";
            const long long want = static_cast<long long>(balance) + e.amount;
            if (e.stored != want)
                return Broken{kLedger, std::string("a change of ") + std::to_string(e.amount) + " " + name + " on " +
                                           std::to_string(balance) + " left " + std::to_string(e.stored) +
                                           " in the store"};
            if (e.stored < 0)
                return Broken{kLedger, std::string(name) + " went below zero: " + std::to_string(e.stored)};
            balance = e.stored;
            Say(std::string("  ") + name + (e.amount >= 0 ? " +" : " ") + std::to_string(e.amount) + " = " +
                std::to_string(e.stored));
            if (e.kind == LedgerEntry::Kind::Coins && e.amount < 0) {
                ++spends;
                // What each screen sells, and for how much: one of the screens
                // on top during the step sold it (a hold or a drag is a tap too).
                const int price = -e.amount;
                auto sells = [&](const std::string& screen) {
                    if (screen == "Continue") return price == 100 || price == 200 || price == 500 || price == 1000;
                    if (screen == "StartFrom") return price == StateStartFrom::BOOST_PRICE;
                    if (screen == "ShopHammer" || screen == "ShopHammerColor") return price == 100 || price == 250;
                    return false;
                };
                std::string seller;
                for (const std::string& screen : stepScreens_)
                    if (seller.empty() && sells(screen)) seller = screen;
                if (seller.empty()) {
                    std::string on;
                    for (const std::string& screen : stepScreens_) on += (on.empty() ? "" : " or ") + screen;
                    return Broken{kLedger, "a spending of " + std::to_string(price) + " coins on " + on +
                                               ", which sell nothing at that price"};
                }
                const bool shop = seller != "Continue" && seller != "StartFrom";
                if (shop) (price == 250 ? packs3 : packs1) += 1;
                spendsAt_ = seller;
                if (spendsAt_ == "Continue")
                    reviveDue_ = ReviveDue{before.reviveTime + 1, step_ + 4,
                                           engine::Time::realtimeSinceStartup() + kReviveGrace};
            }
            if (e.kind == LedgerEntry::Kind::Coins && e.amount > 0) {
                static const std::set<int> kPrizes = {Constant::COMPLIMENT_COIN, Constant::COMPLIMENT_VIDEO_COIN,
                                                      Constant::VIDEO_COIN, 50, 150};
                const bool piggy = e.amount >= 50 && e.amount <= 200 && e.amount % 10 == 0;
                if (!kPrizes.contains(e.amount) && !piggy)
                    return Broken{kLedger, "a credit of " + std::to_string(e.amount) + " coins matches no prize"};
            }
        }
        // What was bought arrives with its payment.
        int stockGain = 0;
        for (const LedgerEntry& e : entries)
            if (e.kind != LedgerEntry::Kind::Coins && e.amount > 0) stockGain += e.amount;
        if (revived > 0 && spends == 0 && tapped_ == "Continue OnCoinContinueClicked")
            return Broken{kLedger, "a coin continue revived the round without taking its price"};
        // A paid continue revives the round once its pop-up has closed.
        if (reviveDue_) {
            if (gm && gm->ReviveTime() >= reviveDue_->reviveTime) reviveDue_.reset();
            else if (step_ >= reviveDue_->step && engine::Time::realtimeSinceStartup() >= reviveDue_->by)
                return Broken{kLedger, "a continue was paid and the round was not revived"};
        }
        if (packs3 > 0 && stockGain < 3 * packs3)
            return Broken{kLedger, "a pack of 3 boosters was paid and " + std::to_string(stockGain) + " arrived"};
        if (packs1 > 0 && stockGain < packs1)
            return Broken{kLedger, "a booster was paid and none arrived"};
        // The store holds what the ledger says, even without any change asked for.
        if (GameData::GetGem() != coins_)
            return Broken{kLedger, "the store holds " + std::to_string(GameData::GetGem()) +
                                       " coins where every change adds up to " + std::to_string(coins_)};
        if (GameData::BoosterHammerQuanlity() != hammers_ || GameData::BoosterColorQuanlity() != colorHammers_)
            return Broken{kLedger, "the stored booster stocks changed without a change asked for"};
        // A video pays at most once: rewards paid never outnumber the videos
        // watched to their reward in this launch.
        for (const LedgerEntry& e : entries) {
            if (e.amount <= 0) continue;
            const bool plainPrize = e.kind == LedgerEntry::Kind::Coins &&
                                    (e.amount == Constant::COMPLIMENT_COIN ||
                                     ((e.amount == 50 || e.amount == 150) && stepScreens_.contains("EndWithHighScore")));
            const bool bought = e.kind != LedgerEntry::Kind::Coins && spends > 0;
            if (!plainPrize && !bought) ++rewardsPaid_;
        }
        if (rewardsPaid_ > rewardsEarned_)
            return Broken{kLedger, std::to_string(rewardsPaid_) + " video rewards paid for " +
                                       std::to_string(rewardsEarned_) + " videos watched to their reward"};
        return std::nullopt;
    }

    /// A short run of taps on the ways back leads to play, from wherever the
    /// exploration stands.
    void Escape() {
        if (!result_.ok || !app_) return;
        Say("find the way back to play");
        for (int i = 0; i < 40 && result_.ok; ++i) {
            Settle();
            const Json ads = AdsCommands::State();
            if (AdvertOnScreen(ads)) {
                if (!ads["showing"].is_null()) {
                    if (ads["showing"].value("kind", "") == "rewarded") ++rewardsEarned_;
                    countedThisStep_ = false;
                    Cmd("ads finish");
                }
                Frames(30);
                continue;
            }
            StateManager* sm = StateManager::instance();
            GameManager* gm = app_->board();
            if (sm && sm->ShowingPopups().empty() && gm && !gm->IsFinish() && sm->CurrentStateName() == "Game") {
                Check(Take());
                return;
            }
            if (sm && sm->ShowingPopups().empty()) {
                Frames(60);
                continue;
            }
            const std::vector<engine::ui::Button*> buttons = ReachableButtonsOnTop();
            engine::ui::Button* pick = nullptr;
            for (const std::string& h : WayBack())
                for (engine::ui::Button* b : buttons)
                    if (!pick && b->handlerName == h) pick = b;
            if (!pick && !buttons.empty()) pick = buttons.front();
            if (!pick) {
                Frames(60);
                continue;
            }
            const std::string key = TopName() + " " + pick->handlerName;
            Say("press " + key + " (on the way back)");
            tapped_ = key;
            stepScreens_ = {TopName()};
            Before before = Take();
            Touch(*pick, TopName());
            Frames(30);
            Settle();
            Check(before);
        }
        if (result_.ok) Fail(kNoLock, "40 taps on the ways back did not lead to play (top: " + TopName() + ")");
    }

    Options options_;
    std::mt19937_64 rng_;
    Result result_;
    fs::path out_, data_, recording_;
    bool ownOut_ = false;
    std::unique_ptr<GameApp> app_;
    int step_ = 0;
    bool paused_ = false;
    bool lateRewards_ = false, doubled_ = false;
    std::optional<int> recklessColumn_;
    /// A paid continue: the revive count it must reach, by which step.
    /// A paid continue's revive: the count it brings, and the step and the
    /// real time by which it has come (both past is a fault).
    struct ReviveDue {
        int reviveTime;
        int step;
        double by;
    };
    std::optional<ReviveDue> reviveDue_;
    std::vector<LedgerEntry> ledger_;
    int coins_ = 0, hammers_ = 0, colorHammers_ = 0;
    double best_ = 0;
    int rewardsEarned_ = 0, rewardsPaid_ = 0;
    /// The step's `ads` action already counted the video it closed.
    bool countedThisStep_ = false;
    double videoSeconds_ = 8;
    bool coinsChanged_ = false;
    float coinsChangedAt_ = 0, scoreChangedAt_ = 0;
    double lastScore_ = -1;
    std::string tapped_, spendsAt_;
    std::set<std::string> stepScreens_;
    std::vector<Cube> savedBoard_;
    double savedScore_ = 0;
    std::deque<std::string> recentLog_;
};

}  // namespace

Result Run(const Options& options) { return Explorer(options).Run(); }

std::string CheckStanding(GameApp& app) {
    std::deque<std::string> log;
    for (int waited = 0; CheckFrozenTime(false) && waited < kFreezeGrace; ++waited) app.Frame(GameApp::kHeadlessFrame);
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) app.Frame(GameApp::kHeadlessFrame);
    };
    for (int waited = 0; CheckUncovered() && waited < kCoverGrace; ++waited) app.Frame(GameApp::kHeadlessFrame);
    for (auto check : {CheckFrozenTime(false), CheckReachableControl(frames), CheckUncovered(),
                       CheckShown(app, true, false), CheckLog(log)})
        if (check) return check->invariant + ": " + check->detail;
    return {};
}

std::string CoverageTable(const Coverage& c) {
    std::ostringstream out;
    std::set<std::string> popups, entered;
    for (const ScreenEntry& e : ScreenCatalog::All()) popups.insert(e.name);
    for (const std::string& s : c.screens)
        if (popups.contains(s)) entered.insert(s);
    out << "screens entered: " << entered.size() << " of " << popups.size();
    std::string missing;
    for (const std::string& s : popups)
        if (!entered.contains(s)) missing += " " + s;
    if (!missing.empty()) out << " (not:" << missing << ")";
    std::size_t tapped = 0;
    std::string notTapped;
    for (const std::string& b : c.catalogue) {
        if (c.tapped.contains(b)) ++tapped;
        else notTapped += "\n    " + b;
    }
    out << "\nbuttons tapped: " << tapped << " of " << c.catalogue.size();
    if (!notTapped.empty()) out << ", not tapped:" << notTapped;
    out << "\nadvert outcomes met: " << c.adverts.size();
    for (const std::string& a : c.adverts) out << "\n    " << a;
    out << "\ninvariants checked:";
    for (const auto& [name, n] : c.checks) out << "\n    " << name << ": " << n;
    out << "\n";
    return out.str();
}

}  // namespace pellix::explore
