#pragma once
/// The game's launch settings, one row each: the command-line option that
/// gives it (and the text that option may hold), how it applies to the
/// `GameOptions`, and what a recording keeps of it, so that a replay is
/// launched as the recorded game was. Adding a launch option is adding a row.

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace pellix {

struct GameOptions;

struct LaunchSetting {
    enum class Kind { Number, Choice, Text, None };

    /// Its name: the recording's key when it is kept there.
    const char* name;
    /// The command-line option ("--safe-area"); null when the launcher sets
    /// it itself.
    const char* flag;
    const char* typeName;
    const char* help;
    /// What the option's text may be: a finite number in [lo, hi] (a
    /// recorded number is held to the same range), one of `choices`, any text.
    Kind kind;
    double lo, hi;
    std::vector<std::string> choices;
    /// Applies the option's text, once it has passed the checks above.
    void (*apply)(GameOptions&, const std::string& text);
    /// What a recording keeps (null: nothing, a replay leaves it as it is),
    /// and takes back; `take` throws `std::runtime_error` with the reason on
    /// a value it cannot use.
    void (*keep)(const GameOptions&, nlohmann::json& launch);
    void (*take)(const LaunchSetting&, GameOptions&, const nlohmann::json& launch);

    bool recorded() const { return keep != nullptr; }
    /// The option's text against `kind`: empty when it may be applied.
    std::string Check(const std::string& text) const;
    /// What `Check` lets through, for the option's help ("in [0 - 960]").
    std::string Describe() const;
};

const std::vector<LaunchSetting>& LaunchSettingsTable();

}  // namespace pellix
