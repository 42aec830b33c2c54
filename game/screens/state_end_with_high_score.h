#pragma once
/// The new-high-score pop-up "EndWithHighScore": opened when the player gives
/// up a round that beat the stored best score. It hands out a coin prize and
/// leads on to "GameOver".

#include "engine/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/screens/game_state.h"

namespace pellix {

class CoinHolder;

class StateEndWithHighScore : public GameState {
public:
    static constexpr int PRIZE = 50;
    static constexpr int MULTIPLE_TIMES = 3;

    engine::ui::RectTransform* Confetti = nullptr;
    pellix::CoinHolder* CoinHolder = nullptr;
    engine::ui::Button* VideoTriple = nullptr;
    engine::ui::Text* Score = nullptr;
    /// The glow over the crown, faded in and out while the pop-up shows.
    engine::ui::Graphic* CrownAddictive = nullptr;
    engine::Sequence mySequence;

    void OnEnter(bool isAnim) override;
    void OnExit(bool isAnim) override;
    void Update() override;

    void OnClaimClicked();
    void OnClaimTripleClicked();

private:
    void Claim(int coins);
};

}  // namespace pellix
