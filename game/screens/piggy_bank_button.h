#pragma once
/// The piggy bank button of the in-game and home screens: the amount as
/// "amount/2000" and one of three faces, filling, ready (from 1500) and full
/// (2000), the last two with a glow that pulses on real time. Taps are
/// handled by the screen it stands on.

#include "engine/object.h"
#include "engine/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace pellix {

class PiggyBankButton : public engine::Component {
public:
    engine::ui::Text* Progress = nullptr;
    /// Faces: visible in the full, ready and filling states.
    engine::GameObject* Full = nullptr;
    engine::GameObject* CanBuy = nullptr;
    engine::GameObject* CanNotBuy = nullptr;
    /// Glow images pulsed in the ready and the full state.
    engine::ui::Image* CanBuyAddictive = nullptr;
    engine::ui::Image* FullAddictive = nullptr;

    /// Shows the stored amount and the face of its state; the glow starts
    /// when the face changes to ready or full, not again while it stays.
    void UpdateProgress();

    /// The running glow (tests).
    const engine::Sequence& GlowSequence() const { return mySequence; }

    void OnDestroy() override { mySequence.Kill(); }

private:
    enum class Face { None, CanNotBuy, CanBuy, Full };
    void StartGlow(engine::ui::Image* glow);
    engine::Sequence mySequence;
    Face shown_ = Face::None;
};

}  // namespace pellix
