/*
 * Celebrates a record score and pays a prize before the game-over screen. Entering restarts the
 * confetti and the crown's glow loop, and leaving stops the loop. Both claim buttons go through
 * Claim, where Settle() lets one payout through per opening.
 */
#include "game/screens/state_end_with_high_score.h"

#include "engine/tween_shortcuts.h"
#include "engine/ui/ui_tweens.h"
#include "game/board/game_manager.h"
#include "game/core/extension_methods.h"
#include "game/core/panel_animations.h"
#include "game/core/services.h"
#include "game/persistence/game_data.h"
#include "game/screens/coin_holder.h"
#include "game/screens/state_manager.h"

namespace pellix {

using engine::Clock;

void StateEndWithHighScore::OnEnter(bool isAnim) {
    if (Confetti) {
        engine::Transform& t = Confetti->transform();
        // Drops a scale tween left from an earlier entry, which would otherwise work against the
        // new one.
        engine::Tweens().KillTarget(&t);
        t.SetLocalScale({0, 0, 0});
        engine::DOScale(t, {1, 1, 1}, 0.3f, Clock::Real);
    }
    if (Score)
        Score->text = ExtensionMethods::ConvertToSmallText(GameManager::instance()->Score(), 4);
    GameState::OnEnter(isAnim);
    mySequence.Kill();
    if (CrownAddictive) {
        PanelAnimations::SetAlpha(*CrownAddictive, 0);
        mySequence = engine::Tweens().NewSequence(Clock::Real);
        mySequence.Append(engine::ui::DOFade(*CrownAddictive, 0.5f, 1.0f, Clock::Real));
        mySequence.Append(engine::ui::DOFade(*CrownAddictive, 0.0f, 0.5f, Clock::Real));
        mySequence.AppendInterval(2.0f);
        // One loop takes 3.5 s: 1 s up to half alpha, 0.5 s back to 0 and a 2 s rest. It repeats
        // without end, so OnExit has to kill it.
        mySequence.SetLoops(-1);
    }
}

void StateEndWithHighScore::OnExit(bool isAnim) {
    GameState::OnExit(isAnim);
    mySequence.Kill();
}

void StateEndWithHighScore::Update() {
    if (VideoTriple && _canvas && _canvas->enabled())
        VideoTriple->interactable = Services::Get().IsRewardAvailable();
}

void StateEndWithHighScore::Claim(int coins) {
    if (!Settle()) return;
    StateManager::instance()->EnableShield();
    CoinHolder::Credit(CoinHolder, coins);
    CloseAfter(1.3f, [] { StateManager::instance()->LoadPopup("GameOver", true); });
}

void StateEndWithHighScore::OnClaimClicked() { Claim(PRIZE); }

void StateEndWithHighScore::OnClaimTripleClicked() { Claim(PRIZE * MULTIPLE_TIMES); }

}  // namespace pellix
