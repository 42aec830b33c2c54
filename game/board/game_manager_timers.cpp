/*
 * Runs two countdowns and the removal of blocks. The drop timer empties a gauge and shoots the
 * waiting cube when its time is up. DangerTest starts a flashing warning when a block that is not
 * being shot overlaps the box at InitPos, and the end of that warning calls EndGame; OnContinue
 * then removes the high cubes and clears isFinish. Each removal here finishes by passing the
 * lowest remaining index to the booster button hook.
 */
#include <algorithm>

#include "engine/physics.h"
#include "engine/time.h"
#include "engine/tween_shortcuts.h"
#include "game/audio_ui/audio_system.h"
#include "game/board/block.h"
#include "game/board/block_index_controller.h"
#include "game/board/game_manager.h"

namespace pellix {

using engine::Clock;
using engine::Tweens;

// Ticking stays off for the 0.3 s refill, and dropTimer goes back to 0 only when it ends. Both
// branches use one id, so a new reset replaces a pending refill.
void GameManager::ResetDropTimer() {
    Tweens().Kill("DropTimer");
    canDropTimerTick = false;
    auto refilled = [this] {
        canDropTimerTick = true;
        dropTimer = 0;
    };
    if (ImageCoutDown)
        engine::DOFillAmount(*ImageCoutDown, 1.0f, 0.3f, Clock::Game).SetId("DropTimer").OnComplete(refilled);
    else
        Tweens().DelayedCall(0.3f, refilled, Clock::Game).SetId("DropTimer");
}

// Leaves the timer stopped with a full gauge: a dropTimer of 0 gives a fill of 1 - 0 = 1.
void GameManager::ResetDropTimerWithOutAnim() {
    Tweens().Kill("DropTimer");
    canDropTimerTick = false;
    dropTimer = 0;
    UpdateImageCountDown();
}

void GameManager::DropTimerTick() {
    // The gauge is only driven from here while the timer ticks; during a
    // refill the fill tween owns it.
    if (!canDropTimerTick) return;
    dropTimer += engine::Time::deltaTime();
    // With no waiting cube the time runs on past the limit, so unless a reset comes first the shot
    // falls on the first tick that finds one.
    if (dropTimer > TIME_TO_DROP && _currentInitBlock) Shoot();
    UpdateImageCountDown();
}

void GameManager::UpdateImageCountDown() {
    if (ImageCoutDown) ImageCoutDown->fillAmount = 1 - std::min(1.0f, dropTimer / TIME_TO_DROP);
}

void GameManager::DangerTest() {
    // Kept between frames: the test runs every frame and need not allocate.
    static std::vector<engine::Collider*> hits;
    engine::Physics::OverlapBox(InitPos, {2.5f, 1.5f, 1.5f}, BoxOverlap, hits);
    for (engine::Collider* c : hits) {
        Block* b = c->Owner<Block>();
        if (!b) b = c->gameObject().GetComponent<Block>();
        if (!b || b->IsShooting()) continue;
        // Starting the sequence again on each frame of contact would keep putting its countdown
        // back to the beginning.
        if (isDanger) return;
        isDanger = true;
        PlaySequenceWarning();
        return;
    }
    if (isDanger) {
        isDanger = false;
        SequenceSprite.Kill();
        FadeOutWarning();
    }
}

void GameManager::FadeOutWarning() {
    if (!SpriteWarning) return;
    Tweens().KillTarget(&SpriteWarning->color);
    engine::DOFade(SpriteWarning->color, 0.0f, 0.2f, Clock::Game);
}

// A 0.2 s pause and eight ever shorter flashes take 3.94 s in all, then the game ends unless
// DangerTest kills the sequence before that.
void GameManager::PlaySequenceWarning() {
    struct Flash {
        float on, off;
    };
    static constexpr Flash kFlashes[] = {{0.5f, 0.5f},   {0.4f, 0.4f},  {0.3f, 0.3f},  {0.2f, 0.2f},
                                         {0.15f, 0.1f}, {0.14f, 0.1f}, {0.13f, 0.1f}, {0.12f, 0.1f}};
    SequenceSprite.Kill();
    SequenceSprite = Tweens().NewSequence(Clock::Game);
    if (SpriteWarning) {
        // A fade-out still running would fight the flashes over the same alpha.
        Tweens().KillTarget(&SpriteWarning->color);
        SpriteWarning->color.a = 0;
    }
    SequenceSprite.AppendInterval(0.2f);
    for (const Flash& f : kFlashes) {
        SequenceSprite.AppendCallback([] { AudioSystem::playEffect("eff_common_btn_01", 1); });
        if (SpriteWarning) {
            SequenceSprite.Append(engine::DOFade(SpriteWarning->color, 1.0f, f.on, Clock::Game));
            SequenceSprite.Append(engine::DOFade(SpriteWarning->color, 0.0f, f.off, Clock::Game));
        } else {
            // Keeps the countdown equally long when there is no sprite to fade.
            SequenceSprite.AppendInterval(f.on + f.off);
        }
    }
    SequenceSprite.OnComplete([this] { EndGame(); });
}

void GameManager::EndGame() {
    if (hooks.enableShield) hooks.enableShield();
    if (hooks.loadPopup) hooks.loadPopup("Continue", true);
    isFinish = true;
    ClearGameData();
}

void GameManager::OnContinue() {
    reviveTime += 1;
    TerminateBlockOnContinue();
    isFinish = false;
}

// Matches are collected first because erasing from _blocks inside the loop over it would
// invalidate the iteration. Three matches get Terminate(0), Terminate(0.1) and Terminate(0.2), in
// _blocks order.
void GameManager::RemoveBlocks(const std::function<bool(const Block&)>& which) {
    std::vector<Block*> hit;
    for (Block* b : _blocks)
        if (which(*b)) hit.push_back(b);
    for (size_t k = 0; k < hit.size(); ++k) {
        std::erase(_blocks, hit[k]);
        hit[k]->Terminate(static_cast<float>(k) * 0.1f);
    }
    UpdateBoosterAvailability();
}

void GameManager::TerminateBlockOnContinue() {
    RemoveBlocks([](const Block& b) { return b.transform().position().y > 4.5f; });
}

void GameManager::TerminateBlockWithIndex(int index) {
    RemoveBlocks([index](const Block& b) { return b.Index() == index; });
}

// With a limit of 3, blocks of index 1 and 2 go and 3 stays, while a waiting cube of index 2 is
// raised to 3.
void GameManager::Terminate() {
    int bot = BlockIndexController::instance()->BotLimit();
    RemoveBlocks([bot](const Block& b) { return b.Index() < bot; });
    if (_currentInitBlock && _currentInitBlock->Index() < bot) _currentInitBlock->SetIndex(bot);
}

void GameManager::TerminateBlock(Block* block) {
    if (!block) return;
    std::erase(_blocks, block);
    block->Terminate(0);
    UpdateBoosterAvailability();
}

void GameManager::HighlightBlockWithIndex(int index) {
    for (Block* b : _blocks)
        if (b->Index() == index) b->Highlight();
}

void GameManager::DisableHighlightBlockWithIndex(int index) {
    for (Block* b : _blocks)
        if (b->Index() == index) b->DisableHighlight();
}

int GameManager::GetLowestIndex() const {
    // An empty board gives -1, and the booster hook receives that value too.
    if (_blocks.empty()) return -1;
    int low = _blocks.front()->Index();
    for (Block* b : _blocks) low = std::min(low, b->Index());
    return low;
}

void GameManager::UpdateBoosterAvailability() {
    if (hooks.hudUpdateButtonBooster) hooks.hudUpdateButtonBooster(GetLowestIndex());
}

void GameManager::UseGoldHint() {
    if (_currentInitBlock && !_currentInitBlock->IsGold()) _currentInitBlock->TranformToGold();
}

}  // namespace pellix
