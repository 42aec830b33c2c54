#pragma once

namespace pellix {

class GameManager;

/// A simple player for soak tests and the bot: the world x to shoot the
/// waiting cube at — a column whose top cube shows the waiting number, or
/// else the lowest column.
float ChooseAimX(const GameManager& gm);

/// Aims and shoots through the pointer, as a finger would.
void ShootAtWorldX(float x);

/// Answers whatever holds up play the way a hurried player would: closes the
/// open pop-ups, dismisses a new record's prompt, and takes the removal of the
/// small numbers when the spawn range moves up. True when there was anything.
bool AnswerPrompts(GameManager& gm);

}  // namespace pellix
