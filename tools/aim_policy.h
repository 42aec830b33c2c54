#pragma once

#include <string>

namespace pellix {

class GameManager;

/// A simple player for soak tests and the bot: the world x to shoot the
/// waiting cube at — a column whose top cube shows the waiting number, or
/// else the lowest column.
float ChooseAimX(const GameManager& gm);

/// Aims and shoots through the pointer, as a finger would.
void ShootAtWorldX(float x);

/// Answers the pop-up on top the way a hurried player would, by tapping one
/// of its buttons through hit testing: plays from home, starts without the
/// head start, continues with coins while there are enough and otherwise
/// gives up, claims the plain prize, restarts, and says no thanks or later to
/// prompts. Nothing while a pop-up is still opening or closing. True when it
/// tapped; `pressed` then names the screen and the handler.
bool AnswerPrompts(GameManager& gm, std::string* pressed = nullptr);

}  // namespace pellix
