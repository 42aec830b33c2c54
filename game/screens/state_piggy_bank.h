#pragma once
/// The piggy bank pop-up "PiggyBank": the amount and its bar, and from 1500
/// coins the countdown to the moment the bank may empty (five days after it
/// first reached 1500). Closing it at or after that moment empties the bank.
/// The countdown reads the device's UTC calendar clock.

#include <chrono>

#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/screens/game_state.h"

namespace pellix {

class StatePiggyBank : public GameState {
public:
    engine::GameObject* PiggyBankFull = nullptr;
    engine::GameObject* PiggyBankNotFull = nullptr;
    engine::ui::Text* TextProgress = nullptr;
    /// Filled amount / 2000.
    engine::ui::Image* ImageProgress = nullptr;
    /// Shown in the ready and full states; holds the countdown.
    engine::GameObject* FullPart = nullptr;
    /// Shown while filling.
    engine::GameObject* NotFullPart = nullptr;
    engine::ui::Text* TextCountDown = nullptr;

    /// From when the bank may empty (UTC); taken at each opening.
    std::chrono::system_clock::time_point timeNextEvent{};
    /// Opened at least once.
    bool isIn = false;

    void OnEnter(bool isAnim) override;
    void OnExit(bool isAnim) override;
    void OnCloseClicked();
    void Update() override;
};

}  // namespace pellix
