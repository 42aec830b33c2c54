#pragma once
/// The home pop-up: the first thing the player sees, above the in-game screen
/// from start-up. It starts or resumes play and offers the coin shop, free
/// coins for a video, the piggy bank, the leaderboard and a feedback mail.

#include "engine/ui/text.h"
#include "game/screens/game_state.h"

namespace pellix {

class CoinHolder;
class PiggyBankButton;

class StateHome : public GameState {
public:
    pellix::PiggyBankButton* PiggyBankButton = nullptr;
    pellix::CoinHolder* CoinHolder = nullptr;
    /// The best score, shown (with its pill) once there is one.
    engine::ui::Text* BestScore = nullptr;
    engine::GameObject* BestPill = nullptr;
    /// The play button's caption: "CONTINUE" while a board is stored, so the
    /// player knows the round will resume, else "PLAY".
    engine::ui::Text* PlayCaption = nullptr;
    /// The stored board's score, shown only while there is one.
    engine::ui::Text* StoredScore = nullptr;

    void OnEnter(bool isAnim) override;

    /// Closes the pop-up and starts or resumes the round.
    void OnPlayClick();
    void OnShopClicked();
    /// A rewarded video ("homeFreeCoin"); when completed, 100 coins.
    void OnFreeCoinClicked();
    void OnPiggyBankClick();
    void OnLeaderboardClicked();
    void OnEmailUsClicked();
};

}  // namespace pellix
