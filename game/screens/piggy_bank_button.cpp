#include "game/screens/piggy_bank_button.h"

#include "engine/ui/ui_tweens.h"
#include "game/ads/piggy_bank_controller.h"

namespace pellix {

using engine::Clock;

namespace {
void Show(engine::GameObject* o, bool visible) {
    if (o) o->SetActive(visible);
}
}  // namespace

void PiggyBankButton::UpdateProgress() {
    if (Progress) Progress->text = PiggyBankController::ProgressText();
    Face face = PiggyBankController::IsFull()   ? Face::Full
                : PiggyBankController::CanBuy() ? Face::CanBuy
                                                : Face::CanNotBuy;
    // By the face last shown, not by what happens to be visible: a button
    // built with every face on must still settle on one.
    if (face == shown_) return;
    shown_ = face;
    Show(Full, face == Face::Full);
    Show(CanBuy, face == Face::CanBuy);
    Show(CanNotBuy, face == Face::CanNotBuy);
    if (face == Face::Full)
        StartGlow(FullAddictive);
    else if (face == Face::CanBuy)
        StartGlow(CanBuyAddictive);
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
