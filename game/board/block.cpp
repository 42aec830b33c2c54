#include "game/board/block.h"

#include <algorithm>
#include <cmath>

#include "engine/tween_shortcuts.h"
#include "game/audio_ui/audio_system.h"
#include "game/audio_ui/vibrate_manager.h"
#include "game/board/constant.h"
#include "game/board/game_manager.h"
#include "game/board/gpool_manager.h"
#include "game/core/extension_methods.h"

namespace pellix {

using engine::Clock;
using engine::Ease;
using engine::Tweens;
using engine::Vec3;

namespace {
// The shot in play, until it has landed and come to rest. While it is, every
// cube takes continuous collision: its impact shoves the cubes it lands on
// faster than a step can stop them short of the cubes below.
const Block* g_shotInPlay = nullptr;
}  // namespace


void Block::SetColliders(bool on) {
    if (BlockCollition) BlockCollition->SetEnabled(on);
    if (BlockTrigger) BlockTrigger->SetEnabled(on);
}

void Block::SetHeld() {
    Rig->SetVelocity({0, 0, 0});
    Rig->SetConstraints(HeldConstraints);
}

void Block::OnInit(int i, bool withCoin) {
    GameManager::instance()->ForgetBlock(this);
    ++life;
    // A merge's pop may have been cut short in this instance's last life.
    if (Renderer) Renderer->size = BodySize;
    if (g_shotInPlay == this) g_shotInPlay = nullptr;
    if (Outline) Outline->outlineWidth = 0;
    hasCoin = withCoin;
    if (Coin) {
        if (hasCoin) {
            Coin->SetActive(true);
            Tweens().KillTarget(&Coin->transform());
            Coin->transform().SetLocalScale({0, 0, 0});
            engine::DOScale(Coin->transform(), {1, 1, 1}, 0.3f, Clock::Game).SetEase(Ease::InBack);
        } else {
            Coin->SetActive(false);
        }
    }
    canShoot = false;
    isShooting = true;
    isGold = false;
    if (GoldPart) GoldPart->gameObject().SetActive(false);
    for (engine::CubeRenderer* t : texts) {
        Tweens().KillTarget(&t->labelAlpha);
        t->labelAlpha = 1;
    }
    // A merge colour fade left over from this instance's last life would
    // otherwise repaint the new number.
    if (Renderer) Tweens().KillTarget(&Renderer->color);
    isMatching = false;
    pinned = false;
    SetColliders(false);
    Rig->SetVelocity({0, 0, 0});
    matchBlock = nullptr;
    SetHeld();
    Tweens().KillTarget(&transform());
    transform().SetLocalEulerAngles({0, 0, 0});
    // A scale tween killed half-way in a former life must not shrink this one.
    transform().SetLocalScale({1, 1, 1});
    index = std::clamp(i, 0, Constant::MAX_INDEX);
    UpdateBlockBaseOnIndex();
}

void Block::SetIndex(int i) {
    index = std::clamp(i, 0, Constant::MAX_INDEX);
    UpdateBlockBaseOnIndex();
}

void Block::UpdateBlockBaseOnIndex() {
    GameManager* gm = GameManager::instance();
    if (renderer) renderer->color = ColorForIndex(gm->BlockColors, index);
    engine::Color ink = TextColorForIndex(gm->BlockColors, index);
    std::string text = ExtensionMethods::ConvertToSmallText(ExtensionMethods::ValueOfIndex(index), 4);
    for (engine::CubeRenderer* t : texts) {
        t->label = text;
        t->labelColor = ink;
    }
}

void Block::SetShooting(bool shooting) {
    isShooting = shooting;
    if (shooting) g_shotInPlay = this;
}

void Block::Update() {
    if (!Rig) return;
    if (pinned && isMatching) {
        // What the pile pressed into it in the last step goes, not into the
        // next one: it is put back in its place by its slide every frame.
        Rig->SetVelocity({0, 0, 0});
        Rig->SetAngularVelocity(0);
    }
    const Vec3 v = Rig->velocity();
    const bool fast = v.x * v.x + v.y * v.y >= kBulletSpeed * kBulletSpeed;
    if (g_shotInPlay == this && !isShooting && !fast) g_shotInPlay = nullptr;
    // The shot shoves the cubes it lands on and its neighbours' columns;
    // otherwise only a cube fast enough to sink into another within a step
    // needs it (one falling into a gap a merge left). Bullets cost time and
    // keep a falling pile from going to sleep, and most cubes sit still.
    const bool nearShot =
        g_shotInPlay &&
        std::fabs(g_shotInPlay->transform().position().x - transform().position().x) < kShotReach;
    Rig->bullet = nearShot || fast;
}

void Block::OnDestroy() {
    if (g_shotInPlay == this) g_shotInPlay = nullptr;
}

void Block::OnShoot() {
    SetColliders(true);
    UpdateConstraint();
    Rig->SetVelocity({0, -20, 0});
    SetShooting(true);
    IsShootingTween.Kill();
    IsShootingTween = Tweens().DelayedCall(1.0f, [this] { SetShooting(false); }, Clock::Real);
}

void Block::UpdateConstraint() { Rig->SetConstraints(FreeConstraints); }

void Block::CollectCoin() {
    if (!hasCoin) return;
    if (auto& toPiggyBank = GameManager::instance()->hooks.hudCoinToPiggyBank)
        toPiggyBank(transform().position());
    if (Coin) Coin->SetActive(false);
    hasCoin = false;
}

void Block::OnMatch(bool canRemeainCollider) {
    CollectCoin();
    // The pair keeps its number and colour while it slides together: a cube
    // is never blank. The new cube's pop is what marks the change.
    isMatching = true;
    pinned = canRemeainCollider;
    if (!canRemeainCollider) {
        SetColliders(false);
        SetHeld();
        return;
    }
    // The cube that stays bears the pile above it while its partner slides
    // in, and its slide keeps it in its place. It stays a body of its own
    // weight: held, it would be immovable, and a neighbour it was pressed a
    // little into (a shove, a heavy pile) would be ploughed aside against
    // the floor or a wall instead of easing out.
    Rig->SetVelocity({0, 0, 0});
    Rig->SetAngularVelocity(0);
}

void Block::OnInitAfterMatch(Vec3 angle) {
    transform().SetLocalEulerAngles(ExtensionMethods::ConvertToRightAngle(angle));
    SetColliders(true);
    IsShootingTween.Kill();
    SetShooting(false);
    UpdateConstraint();
    isMatching = false;
}

void Block::OnInitAferRestore(Vec3 angle) {
    SetColliders(true);
    transform().SetLocalEulerAngles(angle);
    IsShootingTween.Kill();
    SetShooting(false);
    UpdateConstraint();
    isMatching = false;
}

void Block::TranformToGold() {
    isGold = true;
    if (!GoldPart) return;
    GoldPart->gameObject().SetActive(true);
    Tweens().KillTarget(GoldPart);
    GoldPart->SetLocalScale({1, 1, 1});
    engine::DOScale(*GoldPart, {1.1f, 1.1f, 1.1f}, 0.3f, Clock::Game);
}

void Block::TranformBack() {
    UpdateBlockBaseOnIndex();
    isGold = false;
    if (!GoldPart) return;
    Tweens().KillTarget(GoldPart);
    engine::DOScale(*GoldPart, {0.9f, 0.9f, 0.9f}, 0.2f, Clock::Game);
}

void Block::Terminate(float delay) {
    CollectCoin();
    isMatching = true;
    // Off the board, it waits for its burst where it is, and nothing meets it
    // any more: solid, it would still be shoved and shove, and a shot let go
    // into the place of one (the top of a column a continue clears) would be
    // thrown out of the pit by the overlap.
    SetColliders(false);
    SetHeld();
    // Off the pairing list now too, or a neighbour could still merge with a
    // cube that is already gone.
    GameManager::instance()->ForgetBlock(this);
    Tweens().DelayedCall(
        delay,
        [this] {
            GameManager* gm = GameManager::instance();
            if (engine::GameObject* fx = GPoolManager::instance()->Spawn(gm->CannonBallExplose)) {
                fx->transform().SetPosition(transform().position());
                if (auto* burst = fx->GetComponent<engine::ParticleSystem>()) {
                    burst->startColor = renderer ? renderer->color : burst->startColor;
                    burst->Play();
                }
            }
            GPoolManager::instance()->Despawn(&gameObject());
            VibrateManager::instance()->Haptic(HapticTypes::LightImpact);
        },
        Clock::Real)
        .SetTarget(this);
}

void Block::Highlight() {
    if (!Outline) return;
    Outline->outlineEnabled = true;
    Outline->outlineWidth = 3;
}

void Block::DisableHighlight() {
    if (Outline) Outline->outlineEnabled = false;
}

void Block::CheatDoule() {
    SetIndex(index + 1);
}

void Block::Land() {
    if (!isShooting) return;
    GameManager* gm = GameManager::instance();
    if (!isMatching) {
        gm->ResetComboCount();
        gm->UpdateBoosterAvailability();
    }
    VibrateManager::instance()->Haptic(HapticTypes::LightImpact);
    IsShootingTween.Kill();
    SetShooting(false);
    AudioSystem::playEffect("put", 1);
}

void Block::OnTriggerStay(engine::Collider& other) {
    if (isMatching) return;
    engine::GameObject& og = other.gameObject();
    if (og.CompareTag("Block")) {
        Block* o = other.Owner<Block>();
        if (!o) o = og.GetComponent<Block>();
        if (!o || o == this) return;
        if (o->isGold && isGold) return;
        // A partner that is merging or being removed is spoken for; a pair that
        // would make a cube beyond the last index stays as it is.
        bool atTop = (isGold ? o->index : index) >= Constant::MAX_INDEX;
        if (!o->isMatching && !atTop && (index == o->index || isGold != o->isGold)) {
            if (isGold) {
                SetIndex(o->index);
                TranformBack();
            }
            matchBlock = o;
            GameManager::instance()->AddMatchBlock(this);
        }
        if (isShooting) Land();
    } else if (isShooting && og.CompareTag("ForwardWall")) {
        Land();
    }
}

}  // namespace pellix
