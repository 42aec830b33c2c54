#pragma once
/// Rigid bodies and box colliders as components, over the physics server.
/// Bodies and fixtures are built lazily at the next sync, so tuning values set
/// right after AddComponent still count; after that, shapes are fixed. Poses written by game code (a tween
/// moving a held cube) are pushed to the server before each step; free bodies
/// write their simulated pose back after it. Everything is in the board
/// plane: Z is kept as it is, rotation is about Z only.

#include <cstdint>
#include <optional>
#include <typeinfo>
#include <vector>

#include "engine/object.h"
#include "engine/physics_world.h"

namespace engine {

class Rigidbody;

/// Constraint mask bits, as the cube model names them.
enum RigidbodyConstraints : std::uint32_t {
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezeAll = 126,
};

class Collider : public Component {
public:
    bool isTrigger = false;
    float friction = 0.6f;
    float bounciness = 0.0f;
    float density = 1.0f;

    Rigidbody* attachedRigidbody() const;
    ColliderId id() const { return id_; }

    /// The component this collider stands for (a cube for its boxes), so that
    /// whoever it touches finds it without searching the object. Null, or a
    /// different type, gives null.
    template <typename T>
    void SetOwner(T* owner) {
        owner_ = owner;
        ownerType_ = owner ? &typeid(T) : nullptr;
    }
    template <typename T>
    T* Owner() const {
        return ownerType_ && *ownerType_ == typeid(T) ? static_cast<T*>(owner_) : nullptr;
    }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    friend class Physics;
    virtual BoxDef Shape() const = 0;
    ColliderId id_{};
    BodyId ownBody_{};  // a static body for a collider without a rigidbody
    std::uint64_t syncedVersion_ = ~0ull;

private:
    void* owner_ = nullptr;
    const std::type_info* ownerType_ = nullptr;
};

class BoxCollider : public Collider {
public:
    /// Full size in world units; the object's scale does not change it.
    Vec3 size{1, 1, 1};
    Vec3 center{0, 0, 0};

protected:
    BoxDef Shape() const override;
};

class Rigidbody : public Component {
public:
    float mass = 1.0f;
    float drag = 0.05f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    /// Continuous collision against other moving bodies (fast shots); may be
    /// switched at any time, it reaches the body at the next sync.
    bool bullet = false;

    std::uint32_t constraints() const { return constraints_; }
    void SetConstraints(std::uint32_t mask);
    Vec3 velocity() const;
    void SetVelocity(Vec3 v);
    void SetAngularVelocity(float degPerSecond);
    bool IsSleeping() const;
    BodyId id() const { return id_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class Physics;
    friend class Collider;
    BodyId id_{};
    std::uint32_t constraints_ = FreezePositionZ | FreezeRotationX | FreezeRotationY;
    Vec3 pendingVelocity_{};
    bool hasPendingVelocity_ = false;
    bool syncedBullet_ = false;
    std::uint64_t syncedVersion_ = ~0ull;
};

struct RaycastHit {
    Collider* collider = nullptr;
    Vec3 point;
    float distance = 0;
};

/// The physics of the current world: stepping, queries and trigger delivery.
class Physics {
public:
    static void SetWorld(PhysicsWorld* world);
    static PhysicsWorld* world();

    /// One fixed step: push moved poses, step, pull poses, deliver
    /// trigger-stay calls in the server's stable order.
    static void Step(float dt);
    /// Solves each of the next `steps` Steps in `parts` (1..16) short steps
    /// (PhysicsWorld::StepInParts); of several requests the largest of each
    /// holds. A new world starts with none.
    static void SplitNextSteps(int parts, int steps = 1);
    /// Builds pending bodies and fixtures and pushes poses moved by code.
    static void Sync();

    static std::vector<Collider*> OverlapBox(Vec3 center, Vec3 halfExtents, std::uint32_t layerMask);
    /// The same into `out` (cleared first), which keeps its capacity between calls.
    static void OverlapBox(Vec3 center, Vec3 halfExtents, std::uint32_t layerMask, std::vector<Collider*>& out);
    static std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                             std::uint32_t layerMask);
    static constexpr std::uint32_t AllLayers = 0xffffffffu;
};

}  // namespace engine
