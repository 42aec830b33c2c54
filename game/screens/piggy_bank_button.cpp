#include "game/screens/piggy_bank_button.h"

#include "engine/ui/ui_tweens.h"
#include "game/ads/piggy_bank_controller.h"

namespace pellix {

using engine::Clock;

namespace {
void Show(engine::GameObject* o, bool visible) {
    if (o) o->SetActive(visible);
}
bool Visible(const engine::GameObject* o) { return o && o->activeSelf(); }
}  // namespace

void PiggyBankButton::UpdateProgress() {
    if (Progress) Progress->text = PiggyBankController::ProgressText();
    if (PiggyBankController::IsFull()) {
        if (Visible(Full)) return;
        StartGlow(FullAddictive);
        Show(Full, true);
        Show(CanBuy, false);
        Show(CanNotBuy, false);
        return;
    }
    if (PiggyBankController::CanBuy()) {
        if (Visible(CanBuy)) return;
        StartGlow(CanBuyAddictive);
        Show(CanBuy, true);
        Show(Full, false);
        Show(CanNotBuy, false);
        return;
    }
    Show(Full, false);
    Show(CanBuy, false);
    Show(CanNotBuy, true);
}

void PiggyBankButton::StartGlow(engine::ui::Image* glow) {
    mySequence.Kill();
    if (!glow) return;
    glow->color.a = 0;
    mySequence = engine::Tweens().NewSequence(Clock::Real);
    mySequence.Append(engine::ui::DOFade(*glow, 0.2f, 1.0f, Clock::Real))
        .Append(engine::ui::DOFade(*glow, 0.0f, 0.5f, Clock::Real))
        .AppendInterval(2.0f)
        .SetLoops(-1);
}

}  // namespace pellix
