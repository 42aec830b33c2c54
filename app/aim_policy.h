#pragma once

namespace pellix {

class GameManager;

/// A simple player for soak tests and the bot: the world x to shoot the
/// waiting cube at — a column whose top cube shows the waiting number, or
/// else the lowest column.
float ChooseAimX(const GameManager& gm);

/// Aims and shoots through the pointer, as a finger would.
void ShootAtWorldX(float x);

}  // namespace pellix
