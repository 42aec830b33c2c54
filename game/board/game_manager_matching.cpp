#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/log.h"
#include "engine/tween_shortcuts.h"
#include "game/audio_ui/audio_system.h"
#include "game/audio_ui/vibrate_manager.h"
#include "game/board/block.h"
#include "game/board/block_index_controller.h"
#include "game/board/game_manager.h"
#include "game/board/merge_feedback.h"
#include "game/core/extension_methods.h"
#include "game/persistence/game_data.h"
#include "game/core/services.h"

namespace pellix {

using engine::Clock;
using engine::Tweens;
using engine::Vec3;

void GameManager::AddMatchBlock(Block* b) {
    // A cube already waiting may have named a new partner since it was
    // listed: its report is checked too, or two waiting cubes that name each
    // other would touch for ever (each report would find itself listed).
    if (std::find(_matchingBlock.begin(), _matchingBlock.end(), b) == _matchingBlock.end())
        _matchingBlock.push_back(b);
    // A pass that pairs nothing changes nothing, so the next one would not
    // either: stop there rather than spinning out the cap.
    for (int pass = 0; pass < 11 && _matchingBlock.size() >= 2; ++pass)
        if (!CheckMatchingBlockAndMatchThem().first) break;
}

void GameManager::ForgetBlock(Block* b) {
    // A pooled cube comes back as a different cube: links to its old life
    // would pair it with cubes it never touched.
    std::erase(_matchingBlock, b);
    for (Block* m : _matchingBlock)
        if (m->MatchBlock() == b) m->ClearMatchBlock();
}

std::pair<Block*, Block*> GameManager::CheckMatchingBlockAndMatchThem() {
    size_t n = _matchingBlock.size();
    Block* block01 = nullptr;
    Block* block02 = nullptr;
    for (size_t i = 0; i + 1 < n && !block01; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            if (_matchingBlock[j]->MatchBlock() == _matchingBlock[i]) {
                block01 = _matchingBlock[j];
                block02 = _matchingBlock[i];
                break;
            }
        }
    }
    if (!block01) return {nullptr, nullptr};

    for (Block* b : {block01, block02})
        b->transform().SetLocalEulerAngles(
            ExtensionMethods::ConvertToRightAngle(b->transform().localEulerAngles()));

    float y1 = block01->transform().position().y;
    float y2 = block02->transform().position().y;
    Block* target = y1 > y2 ? block02 : block01;
    MergeRecord m{block01, block02, target->transform().position(), target->transform().eulerAngles(),
                  comboCount + 1};

    block01->OnMatch(y1 <= y2);
    block02->OnMatch(y1 > y2);

    std::erase(_matchingBlock, block01);
    std::erase(_matchingBlock, block02);
    std::erase(_blocks, block01);
    std::erase(_blocks, block02);

    engine::Quat rot = engine::Quat::Euler(m.targetRotate);
    engine::DORotateQuaternion(block01->transform(), rot, 0.25f, Clock::Game);
    engine::DORotateQuaternion(block02->transform(), rot, 0.25f, Clock::Game);
    engine::DOMove(block01->transform(), m.targetPos, 0.3f, Clock::Game);
    merges_.push_back(m);
    engine::DOMove(block02->transform(), m.targetPos, 0.3f, Clock::Game)
        .SetId("Match")
        .OnComplete([this, m] { CompleteMerge(m); });

    AudioSystem::playEffect(soundCombo[static_cast<size_t>(std::min(4, comboCount))], 1);
    comboCount += 1;
    return {block01, block02};
}

void GameManager::CompleteMerge(const MergeRecord& m) {
    std::erase_if(merges_, [&](const MergeRecord& r) { return r.block01 == m.block01 && r.block02 == m.block02; });
    int newIndex = m.block01->Index() + 1;
    const double points = std::pow(2.0, m.block01->Index() + 2);
    // Kept finite even at the top index, so the snapshot can always write it.
    score = std::min(score + points, std::numeric_limits<double>::max());
    if (hooks.hudUpdateScoreText) hooks.hudUpdateScoreText();

    GPoolManager* pool = GPoolManager::instance();
    pool->Despawn(&m.block01->gameObject());
    pool->Despawn(&m.block02->gameObject());

    if (engine::GameObject* o = pool->Spawn(BlockTemplate)) {
        Block* b = o->GetComponent<Block>();
        b->OnInit(newIndex, false);
        o->transform().SetPosition(m.targetPos);
        _blocks.push_back(b);
        b->OnInitAfterMatch(m.targetRotate);
        if (Feedback) Feedback->OnMerge(*b, m.targetPos, points, m.combo);
    }
    VibrateManager::instance()->Haptic(HapticTypes::MediumImpact);

    if (newIndex > highestIndex) {
        highestIndex = newIndex;
        // The player's highest number ever, kept across games and launches.
        GameData::OnHighestIndexChange(newIndex);
        Services::Get().PostHighestIndex(newIndex);
        if (newIndex > BlockIndexController::instance()->BotLimit() + 7) {
            if (newIndex <= 15) {
                auto value = static_cast<long long>(ExtensionMethods::ValueOfIndex(newIndex));
                Services::Get().TrackEvent("first" + std::to_string(value));
            }
            if (hooks.setComplimentIndex) hooks.setComplimentIndex(newIndex);
            bool rating = hooks.canShowRating && hooks.canShowRating();
            if (hooks.loadPopup) hooks.loadPopup(rating ? "Rating" : "Compliment", true);
            _disableTouch = true;
            if (engine::GameObject* fx = pool->Spawn(ComboEffect)) {
                fx->transform().SetPosition(m.targetPos);
                if (auto* ps = fx->GetComponent<engine::ParticleSystem>()) ps->Play();
                Tweens().DelayedCall(1.0f, [fx] { GPoolManager::instance()->Despawn(fx); }, Clock::Game);
            }
        }
    }
    UpdateBoosterAvailability();
}

}  // namespace pellix
