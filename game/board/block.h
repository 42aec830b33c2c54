#pragma once
/// The numbered cube. Index i shows 2^(i+1). A cube is held (frozen, colliders
/// off) while it waits or merges, and free in the board plane otherwise.

#include <vector>

#include "engine/object.h"
#include "engine/physics.h"
#include "engine/render_components.h"
#include "engine/tween.h"

namespace pellix {

class Block : public engine::Component {
public:
    static constexpr std::uint32_t HeldConstraints = 126;
    static constexpr std::uint32_t FreeConstraints = 56;

    // Set by the template.
    engine::Rigidbody* Rig = nullptr;
    engine::CubeRenderer* renderer = nullptr;
    engine::BoxCollider* BlockCollition = nullptr;
    engine::BoxCollider* BlockTrigger = nullptr;
    engine::Transform* GoldPart = nullptr;
    engine::CubeRenderer* Renderer = nullptr;
    engine::CubeRenderer* Outline = nullptr;  // the outline is drawn by the body's renderer
    engine::GameObject* Coin = nullptr;
    /// The body's drawn size, which a merge's pop swells for a moment.
    engine::Vec3 BodySize{1, 1, 1};
    /// One per visible face; every face shows the number.
    std::vector<engine::CubeRenderer*> texts;

    bool IsShooting() const { return isShooting; }
    bool IsGold() const { return isGold; }
    int Index() const { return index; }
    bool IsMatching() const { return isMatching; }
    Block* MatchBlock() const { return matchBlock; }
    void ClearMatchBlock() { matchBlock = nullptr; }
    bool CanShoot() const { return canShoot; }
    void SetCanShoot(bool v) { canShoot = v; }
    bool HasCoin() const { return hasCoin; }
    /// Counts the cube's lives: each deal from the pool starts a new one.
    int Life() const { return life; }

    void OnInit(int i, bool withCoin);
    void SetIndex(int i);
    void UpdateBlockBaseOnIndex();
    void OnShoot();
    void UpdateConstraint();
    void OnMatch(bool canRemeainCollider);
    void OnInitAfterMatch(engine::Vec3 angle);
    void OnInitAferRestore(engine::Vec3 angle);
    void TranformToGold();
    void TranformBack();
    /// Explodes after `delay` seconds of real time and goes back to the pool.
    void Terminate(float delay);
    void Highlight();
    void DisableHighlight();
    void CheatDoule();

    void OnTriggerStay(engine::Collider& other) override;
    void Update() override;
    void OnDestroy() override;

    /// Ends the shooting state the way a first contact does.
    void Land();

private:
    void SetHeld();
    void SetColliders(bool on);
    void SetShooting(bool shooting);
    void CollectCoin();

    // Below this speed (units/s) a cube moves too little per step to be
    // pressed into another; while one is faster, a step is solved in this
    // many parts.
    static constexpr float kFastSpeed = 1.0f;
    static constexpr int kFastParts = 4;
    // A shot this many steps' travel above something solid lands in the next
    // step (looked at after a step, for the one to come, with room to spare);
    // that step and the ones after it are solved in parts.
    static constexpr float kLandingLookAhead = 1.5f / 60.0f;
    static constexpr int kLandingFrames = 4;

    /// Whether something solid lies within `reach` under the cube.
    bool LandsWithin(float reach) const;

    bool isGold = false;
    int index = 0;
    Block* matchBlock = nullptr;
    bool isMatching = false;
    // The merging cube that keeps its place and its colliders.
    bool pinned = false;
    bool canShoot = false;
    bool isShooting = false;
    bool hasCoin = false;
    int life = 0;
    engine::Tween IsShootingTween;
};

}  // namespace pellix
