#pragma once

namespace engine {

/// Which clock a tween, delayed call or routine runs on. Game time stops while
/// the time scale is 0; real time always runs.
enum class Clock { Game, Real };

}  // namespace engine
