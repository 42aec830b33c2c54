#pragma once

#include <nlohmann/json_fwd.hpp>

namespace pellix {

class GameApp;

/// The runner's `state` line: one JSON object describing the game.
nlohmann::ordered_json DumpState(GameApp& app);

/// Rounds to 4 decimals so that printed positions stay short and stable.
double Round4(double v);

}  // namespace pellix
