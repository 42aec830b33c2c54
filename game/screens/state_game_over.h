#pragma once
/// The game-over pop-up "GameOver": counts up the round's score and the best
/// score, and offers a restart, free coins for a video, the piggy bank, the
/// leaderboard, the store rating and a press-and-hold look at the board.

#include "engine/routine.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/screens/game_state.h"

namespace pellix {

class CoinHolder;

class StateGameOver : public GameState {
public:
    /// Seconds of real time of each count-up phase.
    static constexpr float kCountUpPhase = 0.3f;

    engine::ui::Text* Score = nullptr;
    engine::ui::Text* Best = nullptr;
    pellix::CoinHolder* CoinHolder = nullptr;
    /// The free-coin video button.
    engine::ui::Button* FreeCoin = nullptr;

    void OnEnter(bool isAnim) override;
    void Update() override;

    void OnRestartClicked();
    void OnFreeCoinClickde();
    void OnRateClicked();
    void OnPiggyPackClicked();
    void OnShareClicked() {}
    void OnLeaderboardClicked();
    /// While held, the pop-up's canvas is off and the board shows.
    void OnPreviewPointerDown();
    void OnPreviewPointerUp();

    /// The count-up has shown both final values.
    bool CountUpDone() const { return _countUpDone; }
    bool Previewing() const { return _previewing; }

private:
    engine::Routine CountUp(double score);
    bool _countUpDone = false;
    bool _previewing = false;
};

}  // namespace pellix
