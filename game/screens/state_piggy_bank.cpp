/*
 * Fills the pop-up from the stored amount when it opens, rewrites the countdown on each update,
 * and lets the controller empty the bank when it closes. The moment read into `timeNextEvent` at
 * opening serves both the countdown and the check at closing, so both work from the same deadline.
 */
#include "game/screens/state_piggy_bank.h"

#include <string>

#include "game/ads/piggy_bank_controller.h"
#include "game/core/extension_methods.h"
#include "game/screens/state_manager.h"

namespace pellix {

void StatePiggyBank::OnEnter(bool isAnim) {
    const int amount = PiggyBankController::GetPiggybankProgress();
    // The two pairs of objects switch at different amounts. With limits of 1500 and 2000, an
    // amount of 1600 shows `PiggyBankNotFull` together with `FullPart`, and the bar stands at 0.8.
    const bool full = amount >= PiggyBankController::MAX;
    const bool ready = amount >= PiggyBankController::CAN_BUY;
    if (PiggyBankFull) PiggyBankFull->SetActive(full);
    if (PiggyBankNotFull) PiggyBankNotFull->SetActive(!full);
    if (NotFullPart) NotFullPart->SetActive(!ready);
    if (FullPart) FullPart->SetActive(ready);
    if (TextProgress) TextProgress->text = std::to_string(amount);
    if (ImageProgress)
        ImageProgress->fillAmount =
            static_cast<float>(amount) / static_cast<float>(PiggyBankController::MAX);
    GameState::OnEnter(isAnim);
    if (moveablePanel)
        ExtensionMethods::Show(*moveablePanel, eDirection::Left, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {},
                              engine::Ease::OutBack, durationIn, 0);
    timeNextEvent = PiggyBankController::TimeNextEvent();
    isIn = true;
    // Writes the countdown without waiting for the next frame. Update returns early until `isIn`
    // is set and reads `timeNextEvent`, so both are assigned first.
    Update();
}

void StatePiggyBank::Update() {
    if (!_canvas || !_canvas->enabled() || !isIn) return;
    if (!PiggyBankController::CanBuy()) return;
    if (TextCountDown)
        TextCountDown->text =
            PiggyBankController::CountDownText(PiggyBankController::RemainingTime(timeNextEvent));
}

void StatePiggyBank::OnExit(bool isAnim) {
    GameState::OnExit(isAnim);
    // The state machine refreshed the buttons before this close emptied the
    // bank; without a second refresh they would show the old amount until the
    // next pop-up.
    if (PiggyBankController::CheckEmptyPiggyBank(timeNextEvent))
        StateManager::instance()->UpdatePiggyBankButton();
}

void StatePiggyBank::OnCloseClicked() { StateManager::instance()->ExitPopUp(*this); }

}  // namespace pellix
