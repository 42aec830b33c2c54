#pragma once
/// Plays a recorded game headless (see game/replay/replay.h), then runs a
/// script against what it left, so that the end of a reported game can be
/// checked (`state`) and seen (`shot`).

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "app/script_runner.h"
#include "game/scenes/game_app.h"
#include "game/replay/replay.h"

namespace pellix {

class ReplayRunner {
public:
    /// Replays `replay` into `dataDir` (empty: a fresh temporary folder,
    /// removed afterwards; given: it must be empty or missing), with the
    /// recording's seed, then runs `script`. Returns the exit status; a failure
    /// writes a one-line message to `err`.
    /// Makes the services for the recorded launch settings (the launcher's
    /// way of building them); empty: `options.makeServices` as it is.
    using ServicesMaker =
        std::function<std::function<std::unique_ptr<Services>()>(const GameOptions&)>;
    /// The recording's launch settings replace those of `options`. `atEnd`,
    /// when set, looks at the game once the script has run (the explorer
    /// checks its invariants there).
    static int Run(const Replay& replay, GameOptions options, const std::string& dataDir,
                   const std::vector<ScriptCommand>& script, std::ostream& out, std::ostream& err,
                   const ServicesMaker& makeServices = {},
                   const std::function<void(GameApp&)>& atEnd = {});
};

}  // namespace pellix
