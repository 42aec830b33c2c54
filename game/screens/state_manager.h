#pragma once
/// The screen state machine: one full-screen state (the in-game screen,
/// "Game") with a stack of pop-ups above it. It opens and closes pop-ups by
/// name with their animations, owns the time scale (game time stands still
/// while anything holds it: an open pop-up, an advert, the loading overlay),
/// raises the input shield while a transition runs, routes the back key to
/// the top screen, refreshes coin counters and piggy bank buttons whenever a
/// pop-up opens or closes, and keeps the clock that paces "general"
/// interstitials.
///
/// Transitions are routines: their first step runs within the call, their
/// waits are real time. Main thread only; lives with the scene.

#include <set>
#include <string>
#include <vector>

#include "engine/routine.h"
#include "engine/ui/graphic.h"
#include "game/core/scene_singleton.h"
#include "game/screens/game_state.h"

namespace pellix {

class CoinHolder;
class PiggyBankButton;
class StateGame;

class StateManager : public SceneSingleton<StateManager> {
public:
    static const char* TypeName() { return "StateManager"; }

    // ---- Scene references ------------------------------------------------
    std::vector<PiggyBankButton*> PiggyBankButtons;
    std::vector<CoinHolder*> CoinHolders;
    /// The full-screen states and the pop-ups, found by their object names.
    std::vector<GameState*> states;
    std::vector<GameState*> popups;
    /// Laid above every screen; while it is a raycast target no touch reaches
    /// anything below it.
    engine::ui::Graphic* Shield = nullptr;
    /// The in-game screen.
    pellix::StateGame* StateGame = nullptr;

    /// Canvas order of the in-game state; pop-ups open above it in the order
    /// they are opened, and the shield lies above them all.
    static constexpr int kStateOrder = 0;
    static constexpr int kPopupOrderBase = 100;
    static constexpr int kShieldOrder = 1000000;

    // ---- Pop-ups and states ------------------------------------------------
    /// Opens the named pop-up above the stack; nothing when it is already in
    /// the stack (coin counters and piggy bank buttons are refreshed anyway).
    /// An unknown name logs an error and changes nothing.
    void LoadPopup(const std::string& name, bool isAnim);
    /// Closes the top pop-up; it leaves the stack after its `durationOut`.
    /// Nothing more when the top one is closing already.
    void ExitPopUp();
    /// Closes this pop-up wherever it lies in the stack; those above it stay.
    /// Nothing when it is not showing or is closing already.
    void ExitPopUp(GameState& popup);
    /// Closes every pop-up within 0.4 s of real time; leaves game time as it
    /// is (see `kClosedAllHold`).
    void ExitPopUpAll();
    /// Closes every pop-up at once, without animation or wait: their canvases
    /// off, the stack empty, the shield off and game time running unless a
    /// named hold holds it. For tools and tests that start from a running
    /// board rather than the home pop-up.
    void CloseAllNow();
    /// Switches the full-screen state (ignored while a transition runs).
    void LoadState(const std::string& name);
    std::string CurrentStateName() const;
    GameState* FindStateByName(const std::string& name) const;
    GameState* FindPopupByName(const std::string& name) const;
    /// The pop-up stack, bottom first.
    const std::vector<GameState*>& ShowingPopups() const { return _showingPopups; }
    std::vector<std::string> ShowingPopupNames() const;

    // ---- Game time ---------------------------------------------------------------
    /// The one owner of the engine's time scale: 0 while anything holds game
    /// time, 1 otherwise. Holders are the open pop-ups (each from its opening
    /// until its closing wait ends, unless it let time run), the named holds
    /// below, and the hold that `ExitPopUpAll` leaves behind.
    ///
    /// A named hold, such as "advert" or "loading", on or off; holding twice
    /// under one name is one hold. The time scale follows at once.
    void HoldTime(const std::string& holder, bool hold);
    /// The pop-up no longer holds game time, from now until it is opened
    /// again: a booster lets play run the moment it removes cubes, while its
    /// own closing is still under way. Nothing when it is not in the stack.
    void LetTimeRun(const GameState* popup);
    /// Game time is held by anything at all.
    bool IsTimeHeld() const;
    /// What holds game time now: the named holds, then the names of the
    /// holding pop-ups (bottom first). Empty while time runs.
    std::vector<std::string> TimeHolders() const;
    /// `ExitPopUpAll` closes the stack but leaves game time as it found it:
    /// when time was held, this hold keeps it so until its caller drops it with
    /// `HoldTime(kClosedAllHold, false)`, or the next pop-up closes.
    static constexpr const char* kClosedAllHold = "closedAll";

    void EnableShield();
    void DisableShield();
    bool IsShieldOn() const;
    /// A state switch or a pop-up opening is running.
    bool IsBusy() const { return _isBusy; }

    /// Every counter shows the stored balance; of the showing screens, only
    /// the top one that has a counter shows it (the counters lie in one
    /// place), those below are hidden.
    void UpdateCoinHolders();
    /// The counter of the top showing screen that has one: where a change of
    /// the balance is seen. None when no showing screen has a counter.
    CoinHolder* ShownCoinHolder() const;
    void UpdatePiggyBankButton();

    // ---- General interstitial clock ------------------------------------------
    /// Seconds of game time since the last interstitial or rewarded video.
    float IntersGeneralTimeCounter() const { return intersGeneralTimeCounter; }
    /// The counter is past the remote interval (default 30 s).
    bool CanShowInterGeneral() const;
    void ResetInterGeneralTimerCounter() { intersGeneralTimeCounter = 0; }

    void OnEnable() override;
    void Update() override;

private:
    engine::Routine OpenRoutine(GameState* popup, bool isAnim);
    engine::Routine CloseRoutine(GameState* popup);
    engine::Routine CloseAllRoutine();
    engine::Routine SwitchRoutine(GameState* next);
    /// Sets the engine's time scale from what holds game time; called
    /// wherever any of that changes.
    void ApplyTimeScale();
    /// Shows the counter of the top open screen that has one, hides those below.
    void ShowOneCoinCounter();
    /// Where each showing screen lies, bottom first (-1: not showing).
    int ShowingLevel(const GameState* screen) const;
    /// A pop-up on screen holds the game's clock unless it lets time run.
    bool HoldsTime(const GameState* popup) const { return !timeLetRun_.contains(popup); }

    GameState* _currentGameState = nullptr;
    bool _isBusy = false;
    std::vector<GameState*> _showingPopups;
    std::set<std::string> timeHolds_;
    std::set<const GameState*> timeLetRun_;
    float intersGeneralTimeCounter = 0;
    bool started_ = false;
    int openCount_ = 0;
};

}  // namespace pellix
