#pragma once
/// The scripted headless runner: one command per line, run against the real
/// game in fixed frames of 1/60 s. Every line is checked before the first
/// one runs, so a bad line stops the run without half of it applied.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "game/scenes/game_app.h"

namespace pellix {


struct ScriptCommand {
    int line = 0;
    std::string name;
    std::vector<std::string> args;
};

class ScriptRunner {
public:
    /// Parses a whole script. On a bad line returns nothing and sets `error`
    /// to a one-line message naming it.
    static std::optional<std::vector<ScriptCommand>> Parse(std::istream& in, std::string& error);

    /// Runs the commands; the output of `state`, `prefs` and `log` goes to
    /// `out`. Returns the process exit status (0 on success); a failure at run
    /// time writes a one-line message to `err`.
    static int Run(GameApp& app, const std::vector<ScriptCommand>& commands, std::ostream& out,
                   std::ostream& err);

    /// The script asks to start at the loading screen (its first command is `loading`).
    static bool StartsAtLoading(const std::vector<ScriptCommand>& commands);

    static constexpr float kFrame = GameApp::kHeadlessFrame;
};

}  // namespace pellix
