/*
 * Outlines the cubes of one index on entry, loops a tapping hand, and on use removes those cubes
 * and takes one hammer from the stock. TerminatedIndex is read on entry and again on use or close,
 * so it must keep its value while the pop-up is open. The hand's loop lives in handSequence, which
 * is rebuilt at each opening and killed on exit.
 */
#include "game/screens/state_booster_hammer_color.h"

#include <string>

#include "engine/tween_shortcuts.h"
#include "engine/ui/ui_tweens.h"
#include "game/board/block_color.h"
#include "game/board/game_manager.h"
#include "game/core/extension_methods.h"
#include "game/core/services.h"
#include "game/persistence/game_data.h"
#include "game/screens/state_game.h"
#include "game/screens/state_manager.h"

namespace pellix {

using engine::Clock;

namespace {

/// Border width of a ring as it starts: wider than its radius, so it starts as a disc.
constexpr float kRingStartBorder = 102;

// Both lambdas hold a reference to the ring, so the ring must outlive the tween.
engine::Tween RingBorder(engine::ui::Image& ring, float end, float duration) {
    return engine::Tweens()
        .To([&ring] { return ring.borderWidth; }, [&ring](float w) { ring.borderWidth = w; }, end,
            duration, Clock::Real)
        .SetTarget(&ring);
}

}  // namespace

void StateBoosterHammerColor::BuildHandSequence() {
    // The old loop has to stop first, or it would go on writing to the values reset below.
    handSequence.Kill();
    if (ImgHand) ImgHand->alpha = 0;
    for (engine::ui::Image* ring : {TapEffect, TapEffect2}) {
        if (!ring) continue;
        ring->transform().SetLocalScale({0, 0, 0});
        ring->borderWidth = kRingStartBorder;
    }
    // Tested only after the reset, so the rings are hidden even when there is no hand to animate.
    if (!Hand || !ImgHand) return;
    engine::Transform& hand = Hand->transform();
    hand.SetLocalScale({1, 1, 1});
    engine::Sequence s = engine::Tweens().NewSequence(Clock::Real);
    s.Append(engine::ui::DOFade(*ImgHand, 1.0f, 0.3f, Clock::Real));
    for (engine::ui::Image* ring : {TapEffect, TapEffect2}) {
        s.Append(engine::DOScale(hand, {0.9f, 0.9f, 0.9f}, 0.1f, Clock::Real));
        s.Append(engine::DOScale(hand, {1, 1, 1}, 0.3f, Clock::Real));
        if (!ring) continue;
        engine::Transform& rt = ring->transform();
        // Joined to the hand's release: over the same 0.3 s the ring grows from nothing to full
        // size while its border thins from 102 to 1, so a disc opens into a ring.
        s.Join(engine::DOScale(rt, {1, 1, 1}, 0.3f, Clock::Real));
        s.Join(RingBorder(*ring, 1.0f, 0.3f));
        // Hides the ring as its tap ends; without this it would stay on screen at full size while
        // the hand goes on. The captured reference is bound to the ring's own transform, so it
        // remains good after this function returns.
        s.AppendCallback([&rt, ring] {
            rt.SetLocalScale({0, 0, 0});
            ring->borderWidth = kRingStartBorder;
        });
    }
    s.Append(engine::ui::DOFade(*ImgHand, 0.0f, 0.3f, Clock::Real));
    s.AppendInterval(0.5f);
    s.SetLoops(-1).SetTarget(this);
    handSequence = s;
}

void StateBoosterHammerColor::OnEnter(bool /*isAnim*/) {
    if (StockText) StockText->text = std::to_string(GameData::BoosterColorQuanlity());
    BuildHandSequence();
    GameManager* gm = GameManager::instance();
    gm->HighlightBlockWithIndex(TerminatedIndex);
    SlideIn();
    if (BackgroundTerminatedBlock)
        BackgroundTerminatedBlock->color = ColorForIndex(gm->BlockColors, TerminatedIndex);
    if (TextTerminatedBlock)
        TextTerminatedBlock->text =
            ExtensionMethods::ConvertToSmallText(ExtensionMethods::ValueOfIndex(TerminatedIndex), 4);
}

void StateBoosterHammerColor::OnExit(bool isAnim) {
    GameState::OnExit(isAnim);
    handSequence.Kill();
}

void StateBoosterHammerColor::OnActionClick() {
    // One colour hammer per opening, and never from an empty stock.
    if (used_ || GameData::BoosterColorQuanlity() <= 0) return;
    used_ = true;
    // Play resumes as the cubes go, so the pile settles while the pop-up fades.
    StateManager::instance()->LetTimeRun(this);
    StateManager::instance()->ExitPopUp(*this);
    GameManager::instance()->TerminateBlockWithIndex(TerminatedIndex);
    GameData::IncreaseBoosterColorQuanlity(-1);
    if (StateGame* game = StateManager::instance()->StateGame) game->UpdateBoosterColorQuanlity();
    Services::Get().TrackEvent("userColorHammer");
}

// The outlines are taken off on this path alone; after a use, the outlined cubes are themselves
// removed.
void StateBoosterHammerColor::OnCloseClicked() {
    StateManager::instance()->ExitPopUp(*this);
    GameManager::instance()->DisableHighlightBlockWithIndex(TerminatedIndex);
}

}  // namespace pellix
