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

/// Clears whatever holds up play at once, behind the screens' back: closes
/// every pop-up, lifts a new record's hold on touch and takes the removal of
/// the small numbers when the spawn range moves up. True when there was
/// anything. For soak runs that watch the board, not the screens.
bool DismissPrompts(GameManager& gm);

/// Answers the pop-up on top the way a hurried player would, by tapping one
/// of its buttons through hit testing: plays from home, starts without the
/// head start, continues with coins while there are enough and otherwise
/// gives up, claims the plain prize, restarts, and says no thanks or later to
/// prompts. Nothing while a pop-up is still opening or closing. True when it
/// tapped; `pressed` then names the screen and the handler.
bool AnswerPrompts(GameManager& gm, std::string* pressed = nullptr);

}  // namespace pellix
