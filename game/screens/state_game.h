#pragma once
/// The in-game screen, the full-screen state "Game" that stays current for
/// the whole scene: the score with its count-up, the best score, the coin
/// counter, the two booster buttons with their stock, the pause, shop and
/// piggy bank buttons, and the timed piggy bank offer that opens whenever a
/// coin cube leaves the board. The board calls it at every new and restored
/// game, on every score change and after every change of its cubes.
///
/// The count-up, the offer, its countdown and the flying coin and diamonds
/// run on game time, so they stand still under a pop-up, except where a
/// method says otherwise.

#include <string>

#include "engine/routine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/board/gpool_manager.h"
#include "game/screens/game_state.h"

namespace pellix {

class CoinHolder;
class PiggyBankButton;

class StateGame : public GameState {
public:
    // ---- Scene references --------------------------------------------------
    pellix::CoinHolder* CoinHolder = nullptr;
    engine::ui::Text* Score = nullptr;
    engine::ui::Text* Best = nullptr;
    engine::ui::Text* HammerQuanlity = nullptr;
    engine::ui::Text* BoosterColorQuanlity = nullptr;
    engine::GameObject* HammerAvailablePart = nullptr;
    engine::GameObject* HammerNOTAvailablePart = nullptr;
    engine::GameObject* HammerColorAvailablePart = nullptr;
    engine::GameObject* HammerColorNOTAvailablePart = nullptr;
    /// The colour hammer button; hidden while no cube qualifies.
    engine::ui::Button* HammerColor = nullptr;
    /// The cube drawn on the colour hammer button.
    engine::ui::Graphic* HammerColorBlockBackground = nullptr;
    engine::ui::Text* HammerColorBlockText = nullptr;
    /// The booster bar: 400 × 76, or 258 × 76 while the offer shows.
    engine::ui::RectTransform* BoosterParent = nullptr;
    pellix::PiggyBankButton* PiggyBankButton = nullptr;
    /// The offer panel; the group blocks raycasts exactly while it shows.
    engine::ui::RectTransform* RtPiggyBankVideo = nullptr;
    engine::ui::CanvasGroup* CgPiggyBankVideo = nullptr;
    engine::ui::Button* PiggyBankFreeVideo = nullptr;
    engine::ui::Text* PiggyBankPrizeText = nullptr;
    engine::ui::Text* PiggyBankCountDownText = nullptr;
    /// The coin that flies up when a coin cube leaves the board, and where to.
    const ObjectTemplate* PiggyBankCoinTemplate = nullptr;
    engine::ui::RectTransform* PiggyBankCoinTarget = nullptr;
    /// The diamonds that fly into the piggy bank, the icon they are laid
    /// under, and the slot they fly to.
    const ObjectTemplate* DiamondTemplate = nullptr;
    engine::ui::RectTransform* RectPiggyBank = nullptr;
    engine::ui::RectTransform* RectPiggyBankTarget = nullptr;

    /// Seconds of game time the offer stays.
    static constexpr float PiggyBankDiamondDuration = 30.0f;
    static constexpr engine::Vec2 kBoosterBarSize{400, 76};
    /// The boosters (their centres at the bar's ends) move apart to make room
    /// for the offer between them.
    static constexpr engine::Vec2 kBoosterBarSizeWithOffer{780, 76};

    // ---- State -------------------------------------------------------------
    /// The score value the text shows now.
    double currentDisplayScore = 0;
    bool piggyBankStartCountDown = false;
    /// Seconds left of the offer.
    float piggyBankTimer = 0;
    /// Coins offered.
    int piggyBankPrize = 0;

    // ---- Called by the board and the booster screens ----------------------------
    void OnStartNewGame();
    /// Counts the score text up to the board's score over 0.3 s of game time;
    /// while game time is held the text shows the score at once.
    void UpdateScoreText();
    /// Shows the colour hammer with the cube of `index` while `index` is one of
    /// the three lowest spawnable indexes; hides it otherwise (and for −1).
    void UpdateButtonBooster(int index);
    void UpdateBoosterHammerQuanlity();
    void UpdateBoosterColorQuanlity();
    /// A coin cube left the board: its coin flies up, then the offer opens.
    void AddCoinToPiggyBankAnimation();

    // ---- Button handlers ------------------------------------------------------
    void OnPauseClicked();
    void OnShopClicked();
    void OnButtonHammerClicked();
    void OnBoosterColorClicked();
    void OnPiggyBankClicked();
    void OnPiggyBankFreeCoinClicked();

    // ---- The piggy bank offer ---------------------------------------------------
    void ShowPiggyFreeCoin();
    void StartPiggyCountDown();
    /// Closes the offer; with animation its prize then flies into the piggy bank.
    void HidePiggyFreeCoin(bool isAnim);
    /// Five diamonds fly into the piggy bank and its count goes up by the
    /// prize, unless the bank is full or a pop-up is open (then they bounce off).
    void AddDiamondToPiggyBank();
    /// The countdown text: whole seconds, ".", and the tenth in a smaller size
    /// (12.3 s reads "12.<size=20>3</size>").
    static std::string CountDownText(float seconds);

    void OnEnter(bool /*isAnim*/) override {}
    void OnExit(bool /*isAnim*/) override {}
    void OnEnable() override;
    void Update() override;

private:
    engine::Routine CountUp(double target);
    void ArriveDiamond(engine::GameObject* diamond, int k, bool full);
    bool firstEnable_ = true;
    engine::RoutineId countUp_ = 0;
    /// Each showing of the piggy bank offer, for the video it asks for.
    AnswerGate offer_;
};

}  // namespace pellix
