#pragma once
/// The engine's state that lives for the process rather than for a game.
/// A process may run many games one after another (the bot plays twenty):
/// each starts as a fresh process would, and lets go of what it opened.

namespace engine {

/// Back to the start: the clocks, the input, the tweens, the routines and the
/// registered scenes. Before a game's engine is made.
void ResetProcessState();

/// What a game opened for the process closes: the sound device, the screen's
/// output settings, the registered scenes and the preferences store. After
/// the game's engine has gone.
void CloseProcessState();

}  // namespace engine
