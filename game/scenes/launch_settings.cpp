/*
 * Lists the launch options in one static table and holds option text and recorded values to the
 * limits in its rows. Text from the command line must pass `Check` before the row's `apply`, which
 * writes it into `GameOptions` without testing it again. For a recording, `keep` copies a setting
 * into the launch JSON and `take` reads it back, through `TakeNumber` and `TakeBool` where the
 * value is a plain number or switch.
 */
#include "game/scenes/launch_settings.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "game/scenes/game_app.h"
#include "platform/firebase.h"

namespace pellix {

namespace {

using json = nlohmann::json;
using Kind = LaunchSetting::Kind;
using platform::firebase::DependencyStatus;

// Stream formatting drops trailing zeros, so a bound of 960 reads "960" in messages and help,
// where `std::to_string` would give "960.000000".
std::string Shown(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

/// A recorded number within the row's range; `absent` stands for recordings
/// made before the setting existed (none: it must be there).
double TakeNumber(const LaunchSetting& row, const json& launch, const json* absent = nullptr) {
    // A missing key falls back only when `absent` is given, and the fallback then passes through
    // the same range check as a recorded value. Without it `at` throws.
    const json& v = absent && !launch.contains(row.name) ? *absent : launch.at(row.name);
    // Checked before it is converted: an out-of-range float does not fit the game's types.
    if (!v.is_number() || !(v.get<double>() >= row.lo && v.get<double>() <= row.hi))
        throw std::runtime_error(std::string(row.name) + " " + v.dump() + " is out of range (" + Shown(row.lo) +
                                 " to " + Shown(row.hi) + ")");
    return v.get<double>();
}

// `key` serves a row that keeps more than one value and so cannot use its own name for them.
// `get<bool>` throws on anything but a JSON boolean: a recorded 1 does not count as true.
bool TakeBool(const LaunchSetting& row, const json& launch, const char* key = nullptr) {
    return launch.at(key ? key : row.name).get<bool>();
}

// Has to outlive the calls because `TakeNumber` takes it by pointer, and has to lie within the
// row's 0 to 960 because it is range-checked too.
const json kNoInset = 0.0;

// `ParseDependencyStatus` must accept each of these texts, since the row's `apply` dereferences
// its result. The table copies this list when it is first asked for, so that first call must come
// after this file's globals are set up.
const std::vector<std::string> kDependencyStatuses = {"Available", "UnavailableDisabled", "UnavailableMissing",
                                                      "UnavailableUpdating", "UnavailableOther"};

}  // namespace

std::string LaunchSetting::Check(const std::string& text) const {
    switch (kind) {
        case Kind::Number: {
            char* end = nullptr;
            // `strtod` stops at the first character it cannot use, so "12px" leaves `end` after
            // the 2 and is refused below. Empty text needs its own test: there `end` equals both
            // the start and the end of the text. The finite test turns away "inf" and "nan", which
            // `strtod` accepts.
            double v = std::strtod(text.c_str(), &end);
            if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(v))
                return "expected a number, got '" + text + "'";
            // Both bounds are allowed: with 0 to 960, "960" passes and "961" is refused.
            if (!(v >= lo && v <= hi)) return "Value " + text + " not in range [" + Shown(lo) + " - " + Shown(hi) + "]";
            return {};
        }
        case Kind::Choice:
            // The match is exact, including case.
            for (const std::string& c : choices)
                if (c == text) return {};
            return "Value " + text + " not in the choices";
        case Kind::Text:
        case Kind::None: return {};
    }
    return {};
}

std::string LaunchSetting::Describe() const {
    switch (kind) {
        case Kind::Number: return "in [" + Shown(lo) + " - " + Shown(hi) + "]";
        case Kind::Choice: {
            std::string text = "{";
            // The text starts as "{", so a size above 1 means a choice is already there and a
            // comma is due: "ok" and "fail" give "{ok,fail}".
            for (const std::string& c : choices) text += (text.size() > 1 ? "," : "") + c;
            return text + "}";
        }
        case Kind::Text:
        case Kind::None: break;
    }
    return {};
}

// Built on the first call and kept for the whole run, so references to its rows stay valid. The
// rows are positional and must follow the field order of `LaunchSetting`. The callbacks are plain
// function pointers, so their lambdas cannot capture; `take` receives its row as an argument
// instead.
const std::vector<LaunchSetting>& LaunchSettingsTable() {
    static const std::vector<LaunchSetting> k = {
        {"developmentKeys", nullptr, nullptr, "the keyboard test actions", Kind::None, 0, 0, {}, nullptr,
         [](const GameOptions& o, json& l) { l["developmentKeys"] = o.developmentKeys; },
         [](const LaunchSetting& r, GameOptions& o, const json& l) { o.developmentKeys = TakeBool(r, l); }},
        {"safeAreaTop", "--safe-area", "TOP",
         "simulate a notch: TOP pixels of the 1080x1920 screen are cut off at the top", Kind::Number, 0, 960, {},
         [](GameOptions& o, const std::string& t) { o.safeAreaTop = std::strtof(t.c_str(), nullptr); },
         [](const GameOptions& o, json& l) { l["safeAreaTop"] = o.safeAreaTop; },
         [](const LaunchSetting& r, GameOptions& o, const json& l) {
             o.safeAreaTop = static_cast<float>(TakeNumber(r, l));
         }},
        {"safeAreaBottom", "--safe-area-bottom", "BOTTOM",
         "simulate a bar at the bottom (a phone's home bar): the HUD keeps BOTTOM layout pixels free", Kind::Number,
         0, 960, {}, [](GameOptions& o, const std::string& t) { o.safeAreaBottom = std::strtof(t.c_str(), nullptr); },
         [](const GameOptions& o, json& l) { l["safeAreaBottom"] = o.safeAreaBottom; },
         // Recordings from before the bottom inset have none.
         [](const LaunchSetting& r, GameOptions& o, const json& l) {
             o.safeAreaBottom = static_cast<float>(TakeNumber(r, l, &kNoInset));
         }},
        {"gameServices", nullptr, nullptr, "the game's own services", Kind::None, 0, 0, {}, nullptr,
         [](const GameOptions& o, json& l) { l["gameServices"] = o.gameServices; },
         [](const LaunchSetting& r, GameOptions& o, const json& l) { o.gameServices = TakeBool(r, l); }},
        {"services", nullptr, nullptr, "which services are installed", Kind::None, 0, 0, {}, nullptr,
         [](const GameOptions& o, json& l) { l["services"] = static_cast<bool>(o.makeServices); },
         [](const LaunchSetting& r, GameOptions& o, const json& l) {
             // A recording holds only whether a factory was set, not the factory itself. False
             // clears it; true leaves whatever the caller has already put there.
             if (!TakeBool(r, l)) o.makeServices = nullptr;
         }},
        // Given on the command line as a file (see the launcher).
        {"ads", nullptr, nullptr, "the local ad network's settings", Kind::None, 0, 0, {}, nullptr,
         [](const GameOptions& o, json& l) { l["ads"] = o.adsSettings; },
         [](const LaunchSetting&, GameOptions& o, const json& l) { o.adsSettings = l.at("ads").get<std::string>(); }},
        {"dependencyStatus", "--firebase-status", nullptr, "what the Firebase dependency check answers",
         Kind::Choice, 0, 0, kDependencyStatuses,
         [](GameOptions& o, const std::string& t) {
             // Dereferenced without a test: the text must have passed `Check` against the row's
             // choices.
             o.platform.dependencyStatus = *platform::firebase::ParseDependencyStatus(t);
         },
         [](const GameOptions& o, json& l) { l["dependencyStatus"] = static_cast<int>(o.platform.dependencyStatus); },
         [](const LaunchSetting&, GameOptions& o, const json& l) {
             // The status is kept as the enumerator's number, so renumbering the enum changes what
             // existing recordings mean.
             const json& status = l.at("dependencyStatus");
             // Compared as 64 bits before it is narrowed to `int`; otherwise 4294967296 could wrap
             // to 0 and pass as a valid status. The upper bound names `UnavailableOther`, so an
             // enumerator with a higher value needs this bound moved.
             if (!status.is_number_integer() || status.get<std::int64_t>() < 0 ||
                 status.get<std::int64_t>() > static_cast<std::int64_t>(DependencyStatus::UnavailableOther))
                 throw std::runtime_error("an unknown dependency status " + status.dump());
             o.platform.dependencyStatus = static_cast<DependencyStatus>(status.get<int>());
         }},
        // A replay never reaches the source: it answers with the recorded fetch.
        {"remoteConfig", "--remote-config", nullptr,
         "remote configuration: a JSON file or an http:// address (none: the defaults)", Kind::Text, 0, 0, {},
         [](GameOptions& o, const std::string& t) { o.platform.remoteConfigSource = t; }, nullptr, nullptr},
        {"fetchTimeout", "--fetch-timeout", "SECONDS", "seconds after which the remote configuration fetch fails",
         Kind::Number, 0, 600, {},
         [](GameOptions& o, const std::string& t) {
             // Fractions of a second count, down to whole milliseconds: "2.5" gives 2500 ms and
             // "0.0005" gives 0. The row's limit of 600 keeps the product at 600000 or less.
             o.platform.fetchTimeout =
                 std::chrono::milliseconds(static_cast<long long>(std::strtod(t.c_str(), nullptr) * 1000));
         },
         nullptr, nullptr},
        {"signIn", "--sign-in", nullptr, "whether Play Games sign-ins succeed", Kind::Choice, 0, 0, {"ok", "fail"},
         [](GameOptions& o, const std::string& t) { o.platform.signInSucceeds = t == "ok"; },
         [](const GameOptions& o, json& l) { l["signIn"] = o.platform.signInSucceeds; },
         [](const LaunchSetting& r, GameOptions& o, const json& l) { o.platform.signInSucceeds = TakeBool(r, l); }},
        {"review", "--review", nullptr, "how the in-app review answers", Kind::Choice, 0, 0,
         {"ok", "request-fails", "launch-fails"},
         [](GameOptions& o, const std::string& t) {
             // One choice sets two switches: "ok" turns both on, "request-fails" turns off only
             // the first and "launch-fails" only the second.
             o.platform.reviewRequestSucceeds = t != "request-fails";
             o.platform.reviewLaunchSucceeds = t != "launch-fails";
         },
         [](const GameOptions& o, json& l) {
             // The two switches are kept under separate keys, neither of them the row's name, and
             // `take` must pass the same two keys to `TakeBool`.
             l["reviewRequest"] = o.platform.reviewRequestSucceeds;
             l["reviewLaunch"] = o.platform.reviewLaunchSucceeds;
         },
         [](const LaunchSetting& r, GameOptions& o, const json& l) {
             o.platform.reviewRequestSucceeds = TakeBool(r, l, "reviewRequest");
             o.platform.reviewLaunchSucceeds = TakeBool(r, l, "reviewLaunch");
         }},
    };
    return k;
}

}  // namespace pellix
