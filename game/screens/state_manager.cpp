/*
 * Runs the screens: one current state at the bottom and a stack of pop-ups above it. Public calls
 * check their request and start a routine, which marks the screen open or closed, plays its
 * transition, waits in real time and then tidies up. A closing pop-up is marked closed at once but
 * stays in the stack until its wait ends, so it still holds game time while no longer counting as
 * a showing screen for the coin counters. Whatever changes the stack or the holds must call
 * ApplyTimeScale afterwards, since the time scale is derived from them.
 */
#include "game/screens/state_manager.h"

#include <algorithm>

#include "engine/input.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/tween.h"
#include "game/screens/coin_holder.h"
#include "game/screens/piggy_bank_button.h"
#include "game/core/services.h"
#include "game/screens/state_game.h"

namespace pellix {

using engine::Clock;
using engine::WaitForSeconds;

void StateManager::OnEnable() {
    // Being enabled again must not initialise the screens twice or bring the home pop-up back over
    // a running game.
    if (started_) return;
    started_ = true;
    // Every canvas is switched off first, so that only the screens opened below are drawn.
    for (auto* list : {&states, &popups}) {
        for (GameState* s : *list) {
            s->Init();
            if (s->Canvas()) s->Canvas()->SetEnabled(false);
        }
    }
    _currentGameState = StateGame;
    if (_currentGameState) {
        _currentGameState->Openings().Open();
        if (_currentGameState->Canvas()) {
            _currentGameState->Canvas()->sortingOrder = kStateOrder;
            _currentGameState->Canvas()->SetEnabled(true);
        }
        _currentGameState->OnEnter(false);
    }
    DisableShield();
    // Going through LoadPopup puts the home pop-up in the stack, so game time is held from the
    // start.
    LoadPopup("Home", false);
}

void StateManager::Update() {
    if (engine::Input::GetKeyDown("escape")) {
        // Only one screen gets the key. A pop-up that is still closing remains last in the stack
        // and receives it, but another close request for it then changes nothing.
        if (!_showingPopups.empty())
            _showingPopups.back()->OnKeyBack();
        else if (_currentGameState)
            _currentGameState->OnKeyBack();
    }
    // Counts scaled time, so the clock stands still while a pop-up or a named hold stops the game.
    intersGeneralTimeCounter += engine::Time::deltaTime();
}

bool StateManager::CanShowInterGeneral() const {
    return intersGeneralTimeCounter > Services::Get().TimeBetween2IntersGeneral();
}

// ---- Pop-ups ------------------------------------------------------------------

void StateManager::LoadPopup(const std::string& name, bool isAnim) {
    UpdateCoinHolders();
    UpdatePiggyBankButton();
    // A pop-up in its closing wait is still in the stack, so a request to open it again during
    // that wait ends here too.
    for (GameState* p : _showingPopups)
        if (p->Name() == name) return;
    GameState* popup = FindPopupByName(name);
    if (!popup) {
        engine::Log::Error("LoadPopup: no pop-up is named '" + name + "'");
        return;
    }
    engine::Routines().Start(OpenRoutine(popup, isAnim), this);
}

engine::Routine StateManager::OpenRoutine(GameState* popup, bool isAnim) {
    // Makes LoadState ignore requests until the opening wait is over.
    _isBusy = true;
    // Permission to let time run lasts for one opening; this one holds time afresh.
    timeLetRun_.erase(popup);
    EnableShield();
    popup->gameObject().SetActive(true);
    // openCount_ is not lowered on closing: the first opening gets order 101, the second 102, even
    // if the first has closed by then.
    if (engine::ui::Canvas* c = popup->Canvas()) {
        // The newest pop-up draws, and catches the finger, above the others.
        c->sortingOrder = kPopupOrderBase + ++openCount_;
        c->SetEnabled(true);
    }
    popup->Openings().Open();
    popup->OnEnter(isAnim);
    _showingPopups.push_back(popup);
    // Has to follow both Open() and the push, because ShowingLevel counts only pop-ups that are in
    // the stack and open.
    ShowOneCoinCounter();
    ApplyTimeScale();
    // The line above has normally just stopped game time, so a wait on the game clock would not
    // end.
    co_await WaitForSeconds{popup->durationIn, Clock::Real};
    _isBusy = false;
    DisableShield();
}

void StateManager::ExitPopUp() {
    UpdateCoinHolders();
    UpdatePiggyBankButton();
    // An empty stack is passed on as null, which CloseRoutine logs and ignores.
    engine::Routines().Start(CloseRoutine(_showingPopups.empty() ? nullptr : _showingPopups.back()),
                             this);
}

void StateManager::ExitPopUp(GameState& popup) {
    if (std::find(_showingPopups.begin(), _showingPopups.end(), &popup) == _showingPopups.end()) {
        engine::Log::Info("ExitPopUp: '" + popup.Name() + "' is not showing");
        return;
    }
    UpdateCoinHolders();
    UpdatePiggyBankButton();
    engine::Routines().Start(CloseRoutine(&popup), this);
}

engine::Routine StateManager::CloseRoutine(GameState* top) {
    if (!top) {
        engine::Log::Warning("NO CURRENT POP-UP");
        co_return;
    }
    // One closing per opening: a second close in the meantime changes nothing.
    if (!top->Openings().IsOpen()) co_return;
    top->Openings().Close();
    // The pop-up no longer counts as open, so the counter of the screen beneath appears as the
    // closing animation starts.
    ShowOneCoinCounter();
    EnableShield();
    top->OnExit(true);
    co_await WaitForSeconds{top->durationOut, Clock::Real};
    // By identity: pop-ups opened meanwhile lie above it now.
    std::erase(_showingPopups, top);
    timeLetRun_.erase(top);
    timeHolds_.erase(kClosedAllHold);
    // Game time resumes here if this was the last pop-up holding it and no named hold remains.
    ApplyTimeScale();
    DisableShield();
}

void StateManager::ExitPopUpAll() { engine::Routines().Start(CloseAllRoutine(), this); }

engine::Routine StateManager::CloseAllRoutine() {
    if (_showingPopups.empty()) {
        engine::Log::Warning("NO CURRENT POP-UP");
        co_return;
    }
    EnableShield();
    GameState* top = _showingPopups.back();
    // Only the top pop-up plays its exit; the canvases of those below go off immediately.
    for (GameState* p : _showingPopups) {
        p->Openings().Close();
        if (p != top && p->Canvas()) p->Canvas()->SetEnabled(false);
    }
    ShowOneCoinCounter();
    top->OnExit(true);
    co_await WaitForSeconds{0.4f, Clock::Real};
    if (top->Canvas()) top->Canvas()->SetEnabled(false);
    // Game time stays as it is: its caller resumes it.
    if (IsTimeHeld()) timeHolds_.insert(kClosedAllHold);
    // Clearing comes after the hold is taken: with the stack empty, IsTimeHeld would no longer see
    // the pop-ups that were holding time.
    _showingPopups.clear();
    timeLetRun_.clear();
    ShowOneCoinCounter();
    ApplyTimeScale();
    DisableShield();
}

void StateManager::CloseAllNow() {
    // Transitions still running would otherwise finish later and undo this.
    engine::Routines().StopAll(this);
    for (GameState* p : _showingPopups) {
        p->Openings().Close();
        // Ends a fade still running on the canvas group. OnExit is not called on this path, so no
        // exit animation starts either.
        engine::Tweens().KillTarget(p->_canvasGroup);
        if (p->Canvas()) p->Canvas()->SetEnabled(false);
    }
    _showingPopups.clear();
    timeLetRun_.clear();
    ShowOneCoinCounter();
    timeHolds_.erase(kClosedAllHold);
    // A stopped opening or state switch never reaches its own reset, and LoadState would stay
    // blocked.
    _isBusy = false;
    ApplyTimeScale();
    DisableShield();
}

// ---- Game time ------------------------------------------------------------------

void StateManager::HoldTime(const std::string& holder, bool hold) {
    if (hold)
        timeHolds_.insert(holder);
    else
        timeHolds_.erase(holder);
    ApplyTimeScale();
}

void StateManager::LetTimeRun(const GameState* popup) {
    if (std::find(_showingPopups.begin(), _showingPopups.end(), popup) != _showingPopups.end())
        timeLetRun_.insert(popup);
    ApplyTimeScale();
}

bool StateManager::IsTimeHeld() const {
    // Asked at every pop-up's open and close: answered without listing names.
    if (!timeHolds_.empty()) return true;
    for (const GameState* p : _showingPopups)
        if (HoldsTime(p)) return true;
    return false;
}

// Named holds come out in alphabetical order because they live in a std::set: "loading" and
// "advert" with Home open give advert, loading, Home.
std::vector<std::string> StateManager::TimeHolders() const {
    std::vector<std::string> out(timeHolds_.begin(), timeHolds_.end());
    for (const GameState* p : _showingPopups)
        if (HoldsTime(p)) out.push_back(p->Name());
    return out;
}

void StateManager::ApplyTimeScale() { engine::Time::SetTimeScale(IsTimeHeld() ? 0.0f : 1.0f); }

// ---- States -------------------------------------------------------------------

void StateManager::LoadState(const std::string& name) {
    // Openings and state switches set this flag; a pop-up that is closing does not.
    if (_isBusy) return;
    if (_currentGameState && _currentGameState->Name() == name) {
        engine::Log::Error(name);
        return;
    }
    GameState* next = FindStateByName(name);
    if (!next) {
        engine::Log::Error("LoadState: no state is named '" + name + "'");
        return;
    }
    engine::Routines().Start(SwitchRoutine(next), this);
}

engine::Routine StateManager::SwitchRoutine(GameState* next) {
    _isBusy = true;
    EnableShield();
    GameState* old = _currentGameState;
    if (next->Canvas()) {
        next->Canvas()->sortingOrder = kStateOrder;
        next->Canvas()->SetEnabled(true);
    }
    next->Openings().Open();
    // The new state enters before the old one exits, and the in-game screen enters without
    // animation.
    next->OnEnter(next->Name() != "Game");
    if (old) {
        old->Openings().Close();
        old->OnExit(true);
    }
    co_await WaitForSeconds{0.3f, Clock::Real};
    // The in-game screen stays drawn under every other state.
    if (old && old->Name() != "Game" && old->Canvas()) old->Canvas()->SetEnabled(false);
    _isBusy = false;
    // Until this point the old state is still the current one, so during the wait it gets the back
    // key and is the name CurrentStateName returns.
    _currentGameState = next;
    DisableShield();
}

std::string StateManager::CurrentStateName() const {
    return _currentGameState ? _currentGameState->Name() : std::string();
}

GameState* StateManager::FindStateByName(const std::string& name) const {
    for (GameState* s : states)
        if (s && s->Name() == name) return s;
    return nullptr;
}

GameState* StateManager::FindPopupByName(const std::string& name) const {
    for (GameState* p : popups)
        if (p && p->Name() == name) return p;
    return nullptr;
}

std::vector<std::string> StateManager::ShowingPopupNames() const {
    std::vector<std::string> out;
    for (GameState* p : _showingPopups) out.push_back(p->Name());
    return out;
}

// ---- Shield and refreshes -------------------------------------------------------

void StateManager::EnableShield() {
    if (Shield) Shield->raycastTarget = true;
}

void StateManager::DisableShield() {
    if (Shield) Shield->raycastTarget = false;
}

bool StateManager::IsShieldOn() const { return Shield && Shield->raycastTarget; }

void StateManager::UpdateCoinHolders() {
    for (CoinHolder* c : CoinHolders)
        if (c) c->UpdateCoinQuanlity();
    ShowOneCoinCounter();
}

namespace {
// Finds the screen a counter belongs to: the nearest GameState on its own object or an ancestor,
// or null if there is none.
const GameState* ScreenOf(const CoinHolder& c) {
    for (const engine::Transform* t = &c.transform(); t; t = t->parent())
        if (const auto* s = t->gameObject().GetComponent<GameState>()) return s;
    return nullptr;
}
}  // namespace

// With Game, Home and Shop open the levels are 0, 1 and 2. Once Home starts closing it gives -1
// and Shop moves down to 1.
int StateManager::ShowingLevel(const GameState* screen) const {
    // Bottom first: the in-game screen, then the pop-ups that are open and not closing.
    int level = 0;
    if (_currentGameState) {
        if (screen == _currentGameState) return level;
        ++level;
    }
    for (const GameState* p : _showingPopups) {
        if (!p->Openings().IsOpen()) continue;
        if (p == screen) return level;
        ++level;
    }
    return -1;
}

CoinHolder* StateManager::ShownCoinHolder() const {
    CoinHolder* shown = nullptr;
    int top = -1;
    for (CoinHolder* c : CoinHolders) {
        if (!c) continue;
        // The strict comparison drops counters at level -1 and keeps the first listed when two
        // share a screen.
        if (int at = ShowingLevel(ScreenOf(*c)); at > top) {
            top = at;
            shown = c;
        }
    }
    return shown;
}

void StateManager::ShowOneCoinCounter() {
    const CoinHolder* shown = ShownCoinHolder();
    const int top = shown ? ShowingLevel(ScreenOf(*shown)) : -1;
    // A screen that is not showing keeps its counter shown for when it opens.
    for (CoinHolder* c : CoinHolders) {
        if (!c) continue;
        int at = ShowingLevel(ScreenOf(*c));
        // With counters on Game (0), Shop (1) and a closed pop-up (-1), Shop's is shown, Game's is
        // hidden and the closed one's stays on.
        c->SetShown(at < 0 || at == top);
    }
}

void StateManager::UpdatePiggyBankButton() {
    for (PiggyBankButton* b : PiggyBankButtons)
        if (b) b->UpdateProgress();
}

}  // namespace pellix
