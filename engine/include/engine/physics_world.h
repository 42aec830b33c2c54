#pragma once
/// The physics server. Every body lives in one vertical plane: X right, Y up,
/// Z is depth and never changes. Colliders are boxes that have a Z extent only
/// for queries (ray casts from a perspective camera, box overlaps); the
/// simulation itself is planar.
///
/// Units: world units (a cube is 1 wide), seconds, kilograms, degrees
/// (counter-clockwise about +Z). The server knows nothing about game objects:
/// callers keep their own mapping through the opaque handles below and the
/// `user` value stored with each collider.

#include <compare>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/math.h"

namespace engine {

/// Handle to a body. Generation-checked: once the body is destroyed every copy
/// of the handle goes stale and the server ignores it (getters return zeros).
/// A default-constructed handle is never valid.
struct BodyId {
    std::uint32_t index = 0, gen = 0;
    /// True when the handle was ever issued; says nothing about staleness
    /// (ask PhysicsWorld::IsValid for that).
    constexpr bool Valid() const { return gen != 0; }
    constexpr auto operator<=>(const BodyId&) const = default;
};

/// Handle to a collider, same rules as BodyId. A collider dies with its body.
struct ColliderId {
    std::uint32_t index = 0, gen = 0;
    constexpr bool Valid() const { return gen != 0; }
    constexpr auto operator<=>(const ColliderId&) const = default;
};

enum class BodyKind { Static, Dynamic };

/// Rigid-body constraint bits, combined into the mask of SetConstraints.
namespace constraints {
inline constexpr std::uint32_t kNone = 0;
inline constexpr std::uint32_t kFreezePositionX = 2;
inline constexpr std::uint32_t kFreezePositionY = 4;
inline constexpr std::uint32_t kFreezePositionZ = 8;
inline constexpr std::uint32_t kFreezeRotationX = 16;
inline constexpr std::uint32_t kFreezeRotationY = 32;
inline constexpr std::uint32_t kFreezeRotationZ = 64;
/// What the plane always imposes: the body can fall, slide and spin about Z.
inline constexpr std::uint32_t kPlanar = kFreezePositionZ | kFreezeRotationX | kFreezeRotationY;
/// Everything frozen: the body is held in place.
inline constexpr std::uint32_t kAll = 126;
}  // namespace constraints

struct BodyDef {
    BodyKind kind = BodyKind::Dynamic;
    Vec2 position;                 ///< body origin, world units
    float angleDeg = 0;            ///< about +Z, counter-clockwise
    float linearDamping = 0.05f;   ///< 1/s
    float angularDamping = 0.05f;  ///< 1/s
    float gravityScale = 1;
    /// Continuous collision against other moving bodies too (not only against
    /// static ones). Worth it for fast shots; costs a little per step.
    bool bullet = false;
};

struct BoxDef {
    /// Half size of the 3-D box. X and Y shape the simulated box; Z only
    /// matters for ray casts, box overlaps and trigger overlaps. Each > 0.
    Vec3 halfExtents{0.5f, 0.5f, 0.5f};
    /// X and Y: offset in the body's frame. Z: absolute depth of the box centre
    /// (bodies themselves have no depth).
    Vec3 center{};
    /// Triggers overlap, never push, and add no mass.
    bool isTrigger = false;
    float density = 1;         ///< kg per square unit of the X-Y face; >= 0
    float friction = 0.6f;     ///< >= 0
    float restitution = 0.0f;  ///< 0..1
    int layer = 0;             ///< 0..31; every layer collides with every other
    std::uint64_t user = 0;    ///< opaque to the server, handed back by User()
};

/// One overlapping pair seen after a step. `other` may itself be a trigger, in
/// which case the reverse pair is listed as well.
struct TriggerContact {
    ColliderId trigger;
    ColliderId other;
    bool operator==(const TriggerContact&) const = default;
};

struct RayHit {
    ColliderId collider;
    Vec3 point;      ///< world point where the ray enters the box
    float distance;  ///< from the ray origin, world units
};

/// Owns a Box2D world and every body and collider in it. Not copyable; the
/// handles it issues are meaningful only to the instance that issued them.
/// Same calls in the same order give bit-identical results.
class PhysicsWorld {
public:
    /// Gravity in units/s^2.
    explicit PhysicsWorld(Vec2 gravity = {0, -9.81f});
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;
    PhysicsWorld(PhysicsWorld&&) noexcept;
    PhysicsWorld& operator=(PhysicsWorld&&) noexcept;

    /// Returns an invalid handle (and logs an error) for non-finite input.
    BodyId CreateBody(const BodyDef& def);
    /// Destroys the body and all its colliders. Stale handles are ignored.
    void DestroyBody(BodyId body);
    bool IsValid(BodyId body) const;
    int BodyCount() const;

    /// Adds a box to a body. Returns an invalid handle (and logs an error) for a
    /// stale body or bad sizes, layer, density, friction or restitution.
    ColliderId AddBox(BodyId body, const BoxDef& def);
    void RemoveCollider(ColliderId collider);
    bool IsValid(ColliderId collider) const;

    /// A disabled collider neither collides, nor triggers, nor shows up in
    /// queries, and adds no mass. Colliders start enabled.
    void SetColliderEnabled(ColliderId collider, bool enabled);
    bool ColliderEnabled(ColliderId collider) const;

    /// An inactive body takes no part in anything (pooled or deactivated
    /// objects); it keeps its pose and velocity for when it comes back.
    void SetBodyActive(BodyId body, bool active);
    bool BodyActive(BodyId body) const;

    /// Freeze bits from `constraints::`. Only dynamic bodies are affected. Z,
    /// rotation X and rotation Y are always frozen by the plane. With position
    /// X, Y and rotation Z all frozen the body is held: it does not move, keeps
    /// zero velocity and others hit it as an immovable body. Going back restores
    /// a normal body with its mass. Bits outside kAll are dropped with an error.
    void SetConstraints(BodyId body, std::uint32_t mask);
    /// The mask as last set (0 for a new body).
    std::uint32_t Constraints(BodyId body) const;

    /// Teleports the body and wakes it. Frozen axes are re-anchored here.
    void SetPose(BodyId body, Vec2 position, float angleDeg);
    Vec2 Position(BodyId body) const;
    /// Accumulated angle, not wrapped into [0, 360).
    float AngleDeg(BodyId body) const;

    /// Units/s. Frozen components are dropped; ignored for static or held bodies.
    void SetVelocity(BodyId body, Vec2 velocity);
    Vec2 Velocity(BodyId body) const;
    /// Degrees/s about +Z. Ignored when rotation Z is frozen.
    void SetAngularVelocityDeg(BodyId body, float degPerSecond);
    float AngularVelocityDeg(BodyId body) const;

    /// Overrides the density-based mass (kg, > 0); rotational inertia scales
    /// with it. Kept across collider changes and constraint changes.
    void SetMass(BodyId body, float kg);
    /// Current mass in kg: 0 for static and held bodies; 1 for a dynamic body
    /// whose colliders weigh nothing (triggers, disabled, zero density).
    float Mass(BodyId body) const;

    bool IsAwake(BodyId body) const;
    /// Whether the body was awake at some point of the last step, so that its
    /// pose may have changed in it. Static, inactive and sleeping bodies stay put.
    bool MovedInLastStep(BodyId body) const;

    /// Continuous collision against other moving bodies too, switched at any
    /// time (see BodyDef::bullet).
    void SetBullet(BodyId body, bool bullet);
    bool IsBullet(BodyId body) const;

    /// Advances one fixed step of `dt` seconds (> 0), then rebuilds
    /// TriggerContacts(). A bad dt logs an error and changes nothing.
    void Step(float dt);

    /// Wall-clock microseconds of the last Step's solver pass and of its
    /// continuous-collision pass, as Box2D timed them: for benchmarks, which
    /// need to tell a landing's continuous collision from the rest.
    struct StepTimes {
        float stepUs = 0;
        float continuousUs = 0;
    };
    StepTimes LastStepTimes() const;
    /// Box2D reads the wall clock around every phase of a step and every
    /// continuous-collision test, about a hundred reads a step for a pile of
    /// cubes, which is a few percent of a headless run. A program that never
    /// asks for LastStepTimes can switch the reads off (they then give zero);
    /// what a step does is the same either way. For every world of the
    /// process, on by default; switch between steps.
    static void TimeSteps(bool on);
    static bool TimingSteps();

    /// Every (trigger, other) pair whose 3-D boxes overlap after the last step,
    /// each pair once, ordered by trigger index then other index. Pairs stay
    /// listed on every step for as long as they overlap. Pairs on the same
    /// body, pairs of two static bodies, disabled colliders and inactive bodies
    /// are left out; touching faces do not count as overlap. The reference
    /// stays valid until the next Step; entries may name colliders destroyed
    /// since.
    const std::vector<TriggerContact>& TriggerContacts() const;

    /// Colliders whose 3-D boxes overlap the axis-aligned query box, ordered by
    /// collider index. Enabled colliders of active bodies on `layerMask` only.
    std::vector<ColliderId> OverlapBox(Vec3 center, Vec3 halfExtents, std::uint32_t layerMask,
                                       bool includeTriggers = true) const;
    /// The same into `out` (cleared first), which keeps its capacity between calls.
    void OverlapBox(Vec3 center, Vec3 halfExtents, std::uint32_t layerMask, bool includeTriggers,
                    std::vector<ColliderId>& out) const;

    /// Nearest box entered by the 3-D ray within maxDistance (may be infinite).
    /// `direction` need not be unit length. A box that contains the origin is
    /// not hit. Ties go to the lower collider index.
    std::optional<RayHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                  std::uint32_t layerMask, bool includeTriggers = false) const;

    /// Collider properties; zero / false / invalid for stale handles.
    std::uint64_t User(ColliderId collider) const;
    int Layer(ColliderId collider) const;
    bool IsTrigger(ColliderId collider) const;
    BodyId BodyOf(ColliderId collider) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine

template <>
struct std::hash<engine::BodyId> {
    std::size_t operator()(engine::BodyId id) const noexcept {
        return std::hash<std::uint64_t>{}((std::uint64_t{id.gen} << 32) | id.index);
    }
};

template <>
struct std::hash<engine::ColliderId> {
    std::size_t operator()(engine::ColliderId id) const noexcept {
        return std::hash<std::uint64_t>{}((std::uint64_t{id.gen} << 32) | id.index);
    }
};
