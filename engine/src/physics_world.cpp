#include "engine/physics_world.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <iterator>
#include <cmath>
#include <limits>
#include <string>

#include "engine/log.h"

namespace engine {

namespace {

// A little above Box2D's usual 8/3: a shot landing on an 8-high pile squashes
// the top rows less, and taller piles settle sooner, for about 15% more
// solver time than 8/3 (20/8 halves the squash again at 1.5x the cost).
constexpr int kVelocityIterations = 10;
constexpr int kPositionIterations = 6;

// Whether Box2D's timers read the clock (see PhysicsWorld::TimeSteps).
std::atomic<bool> g_timeSteps{true};

// Below this a box's core would vanish under Box2D's rounding skin.
constexpr float kMinHalfExtent = 0.01f;

// Overlaps thinner than this are faces merely touching (float noise included).
constexpr float kOverlapEpsilon = 1e-5f;

// How far past a collider's box to look for bodies that rest on it.
constexpr float kWakeMargin = 4.0f * b2_linearSlop;

constexpr std::uint16_t kSolidCategory = 0x0001;
constexpr std::uint16_t kSolidMask = 0xFFFF;

bool Finite(float v) {
    return std::isfinite(v);
}
bool Finite(Vec2 v) {
    return Finite(v.x) && Finite(v.y);
}
bool Finite(Vec3 v) {
    return Finite(v.x) && Finite(v.y) && Finite(v.z);
}

// A collider's box in world space: centre, X axis of the box, half sizes and
// its depth interval.
struct WorldBox {
    float cx = 0, cy = 0;
    float ux = 1, uy = 0;
    float hx = 0, hy = 0;
    float cz = 0, hz = 0;

    float ExtentX() const { return hx * std::fabs(ux) + hy * std::fabs(uy); }
    float ExtentY() const { return hx * std::fabs(uy) + hy * std::fabs(ux); }
};

float Projection(const WorldBox& b, float lx, float ly) {
    return b.hx * std::fabs(b.ux * lx + b.uy * ly) + b.hy * std::fabs(-b.uy * lx + b.ux * ly);
}

// A box's extent along its own two face axes, which every separating-axis
// test of it needs: worked out once per box instead of once per pair.
struct OwnExtents {
    float along[2];
};

OwnExtents Own(const WorldBox& b) {
    return {{Projection(b, b.ux, b.uy), Projection(b, -b.uy, b.ux)}};
}

// Separating-axis test of two boxes rotated about Z; positive overlap on every
// axis (X-Y face axes of both boxes, and Z) is needed. Either box's extent
// along the other's axes takes the cosine and sine between the two boxes,
// the same two products for all four axes. Those and the distances between
// the centres along the four face axes depend only on where the two boxes
// sit: boxes of one body placed at the same offset from its
// origin have the same centre and axes to the bit, so the trigger pass works
// these out once for two bodies and tests every pair of their boxes on them.
struct PairTerms {
    float c, s;
    float alongA[2], alongB[2];
};

PairTerms Terms(const WorldBox& a, const WorldBox& b) {
    const float tx = b.cx - a.cx, ty = b.cy - a.cy;
    PairTerms t;
    t.c = std::fabs(b.ux * a.ux + b.uy * a.uy);
    t.s = std::fabs(-b.uy * a.ux + b.ux * a.uy);
    t.alongA[0] = std::fabs(tx * a.ux + ty * a.uy);
    t.alongA[1] = std::fabs(tx * -a.uy + ty * a.ux);
    t.alongB[0] = std::fabs(tx * b.ux + ty * b.uy);
    t.alongB[1] = std::fabs(tx * -b.uy + ty * b.ux);
    return t;
}

bool Overlap(const PairTerms& t, const WorldBox& a, const OwnExtents& ownA, const WorldBox& b,
             const OwnExtents& ownB) {
    if (std::fabs(a.cz - b.cz) >= a.hz + b.hz - kOverlapEpsilon) return false;
    return !(t.alongA[0] >= ownA.along[0] + (b.hx * t.c + b.hy * t.s) - kOverlapEpsilon ||
             t.alongA[1] >= ownA.along[1] + (b.hx * t.s + b.hy * t.c) - kOverlapEpsilon ||
             t.alongB[0] >= (a.hx * t.c + a.hy * t.s) + ownB.along[0] - kOverlapEpsilon ||
             t.alongB[1] >= (a.hx * t.s + a.hy * t.c) + ownB.along[1] - kOverlapEpsilon);
}

bool Overlap(const WorldBox& a, const WorldBox& b) {
    return Overlap(Terms(a, b), a, Own(a), b, Own(b));
}

b2AABB Bounds(const WorldBox& b, float margin) {
    const float ex = b.ExtentX() + margin, ey = b.ExtentY() + margin;
    b2AABB box;
    box.lowerBound.Set(b.cx - ex, b.cy - ey);
    box.upperBound.Set(b.cx + ex, b.cy + ey);
    return box;
}

class CollectFixtures : public b2QueryCallback {
public:
    explicit CollectFixtures(std::vector<std::uint32_t>& out) : out_(out) {}
    bool ReportFixture(b2Fixture* fixture) override {
        out_.push_back(static_cast<std::uint32_t>(fixture->GetUserData().pointer));
        return true;
    }

private:
    std::vector<std::uint32_t>& out_;
};

// Wakes every moving body with a fixture whose broad-phase box meets one of
// `boxes`, from one query of their union: a fixture the union meets is tested
// against each box as the tree would test it, so the bodies woken are the
// ones a query per box would wake. Waking is the same however often and in
// whatever order a body is met, so nothing is collected or sorted.
class WakeFixtures {
public:
    WakeFixtures(const b2BroadPhase& bp, const std::vector<b2AABB>& boxes) : bp_(bp), boxes_(boxes) {}
    bool QueryCallback(std::int32_t proxyId) {
        const b2AABB& fat = bp_.GetFatAABB(proxyId);
        bool meets = false;
        for (const b2AABB& b : boxes_) meets = meets || b2TestOverlap(fat, b);
        if (!meets) return true;
        b2Body* body = static_cast<b2FixtureProxy*>(bp_.GetUserData(proxyId))->fixture->GetBody();
        if (body->GetType() != b2_staticBody) body->SetAwake(true);
        return true;
    }

private:
    const b2BroadPhase& bp_;
    const std::vector<b2AABB>& boxes_;
};

}  // namespace

struct PhysicsWorld::Impl {
    struct BodySlot {
        b2Body* body = nullptr;
        b2Joint* joint = nullptr;  // pins frozen position axes to the ground
        std::uint32_t gen = 1;
        bool alive = false;
        bool active = true;
        BodyKind kind = BodyKind::Dynamic;
        std::uint32_t constraints = 0;
        float massOverride = 0;  // 0: density-based
        float stillTime = 0;     // seconds spent below the sleep tolerances
        bool awakeBefore = false;  // awake when the last step began
        bool moved = false;        // awake at some point of the last step
        std::vector<std::uint32_t> colliders;
    };
    struct ColliderSlot {
        b2Fixture* fixture = nullptr;
        std::uint32_t gen = 1;
        std::uint32_t body = 0;
        bool alive = false;
        bool enabled = true;
        BoxDef def;
    };

    explicit Impl(Vec2 gravity) : world(b2Vec2(gravity.x, gravity.y)) {
        b2BodyDef def;
        def.type = b2_staticBody;
        ground = world.CreateBody(&def);
    }

    b2World world;
    b2Body* ground = nullptr;  // anchor for constraint joints; has no fixtures
    std::vector<BodySlot> bodies;
    std::vector<ColliderSlot> colliders;
    std::vector<std::uint32_t> freeBodies;
    std::vector<std::uint32_t> freeColliders;
    std::vector<TriggerContact> triggers;
    // Scratch of UpdateTriggers.
    std::vector<TriggerContact> kept, fresh, placed;
    std::vector<std::uint32_t> start;
    std::vector<const b2FixtureProxy*> proxyOf;  // by collider index
    // A collider taking part in this step's pass, its body's ones side by side.
    struct LiveBox {
        WorldBox box;
        OwnExtents own;
        b2AABB bounds, fat;  // its box's bounds, and Box2D's broad-phase box
        std::uint32_t index, gen;
        bool trigger, dirty;
        // Placed at the same offset from its body's origin as the body's
        // first collider in the pass, so that it has that one's centre and axes.
        bool sharesFrame;
    };
    std::vector<LiveBox> live;
    // By body index: the union of its colliders' bounds and broad-phase boxes,
    // and where its colliders lie in `live`.
    struct Reach {
        b2AABB box;
        std::uint32_t first = 0, count = 0;
        bool dirty = false, trigger = false, isStatic = false, listed = false;
    };
    std::vector<Reach> reach;
    std::vector<std::uint32_t> order;  // bodies with colliders, by left edge
    // Colliders that may have moved or changed since the last step; only
    // their trigger pairs are looked at again.
    std::vector<std::uint8_t> dirty;
    bool anyDirty = true;
    int bodyCount = 0;
    mutable std::vector<std::uint32_t> scratch;
    std::vector<b2AABB> wakeBoxes;
    std::vector<std::uint32_t> parent;  // union-find over body slots
    std::vector<float> groupStill;

    BodySlot* Find(BodyId id) {
        if (id.index >= bodies.size()) return nullptr;
        BodySlot& s = bodies[id.index];
        return s.alive && s.gen == id.gen ? &s : nullptr;
    }
    const BodySlot* Find(BodyId id) const { return const_cast<Impl*>(this)->Find(id); }
    ColliderSlot* Find(ColliderId id) {
        if (id.index >= colliders.size()) return nullptr;
        ColliderSlot& s = colliders[id.index];
        return s.alive && s.gen == id.gen ? &s : nullptr;
    }
    const ColliderSlot* Find(ColliderId id) const { return const_cast<Impl*>(this)->Find(id); }

    ColliderId IdOf(std::uint32_t index) const { return {index, colliders[index].gen}; }

    void ForgetProxy(std::uint32_t collider) {
        if (collider < proxyOf.size()) proxyOf[collider] = nullptr;
    }

    void MarkDirty(std::uint32_t collider) {
        if (dirty.size() <= collider) dirty.resize(colliders.size(), 1);
        dirty[collider] = 1;
        anyDirty = true;
    }
    void MarkDirty(const BodySlot& s) {
        for (std::uint32_t c : s.colliders) MarkDirty(c);
    }

    static std::uint32_t NextGen(std::uint32_t gen) { return gen == UINT32_MAX ? 1 : gen + 1; }

    static bool Held(const BodySlot& s) {
        using namespace constraints;
        const std::uint32_t pinned = kFreezePositionX | kFreezePositionY | kFreezeRotationZ;
        return s.kind == BodyKind::Dynamic && (s.constraints & pinned) == pinned;
    }

    // Whether a collider takes part in contacts, triggers and queries now.
    bool Live(const ColliderSlot& c) const { return c.alive && c.enabled && bodies[c.body].active; }

    WorldBox BoxOf(const ColliderSlot& c) const {
        const b2Transform& xf = bodies[c.body].body->GetTransform();
        const b2Vec2 center = b2Mul(xf, b2Vec2(c.def.center.x, c.def.center.y));
        WorldBox b;
        b.cx = center.x;
        b.cy = center.y;
        b.ux = xf.q.c;
        b.uy = xf.q.s;
        b.hx = c.def.halfExtents.x;
        b.hy = c.def.halfExtents.y;
        b.cz = c.def.center.z;
        b.hz = c.def.halfExtents.z;
        return b;
    }

    // Fixture indices whose broad-phase boxes touch `aabb`, sorted so every
    // caller walks them in the same order.
    void Candidates(const b2AABB& aabb) const {
        scratch.clear();
        CollectFixtures collect(scratch);
        world.QueryAABB(&collect, aabb);
        std::sort(scratch.begin(), scratch.end());
        scratch.erase(std::unique(scratch.begin(), scratch.end()), scratch.end());
    }

    // Box2D only revisits contacts that have an awake body, so a static ledge
    // teleported away, or a box appearing inside a sleeping pile, would go
    // unnoticed until something else touched the pile. Waking whatever lies
    // at a collider before and after it changes covers every such path.
    void WakeAround(const ColliderSlot& c) {
        wakeBoxes.clear();
        NoteWakeBox(c);
        WakeNoted();
    }
    void WakeAround(const BodySlot& s) {
        wakeBoxes.clear();
        NoteWakeBoxes(s);
        WakeNoted();
    }
    // Boxes to wake around, gathered so that one query serves them all (a
    // cube's solid and trigger boxes, where it was and where it is now).
    void NoteWakeBox(const ColliderSlot& c) {
        if (c.alive && bodies[c.body].active) wakeBoxes.push_back(Bounds(BoxOf(c), kWakeMargin));
    }
    void NoteWakeBoxes(const BodySlot& s) {
        for (std::uint32_t i : s.colliders) NoteWakeBox(colliders[i]);
    }
    void WakeNoted() {
        if (wakeBoxes.empty()) return;
        b2AABB all = wakeBoxes.front();
        for (const b2AABB& b : wakeBoxes) all.Combine(b);
        const b2BroadPhase& bp = world.GetContactManager().m_broadPhase;
        WakeFixtures wake(bp, wakeBoxes);
        bp.Query(&wake, all);
    }

    // Keeps a dynamic body's mass meaningful: density-based unless overridden,
    // and never zero (Box2D would leave a weightless body hanging in the air).
    void RefreshMass(BodySlot& s) {
        if (s.body->GetType() != b2_dynamicBody) return;
        s.body->ResetMassData();
        b2MassData md;
        s.body->GetMassData(&md);
        const bool weightless = !(md.mass > 0);
        if (!weightless && s.massOverride <= 0) return;
        float centralI = md.I - md.mass * b2Dot(md.center, md.center);
        if (weightless) {
            md.mass = 1;
            md.center.SetZero();
            centralI = 1.0f / 6.0f;  // a unit cube's
        }
        if (s.massOverride > 0) {
            centralI *= s.massOverride / md.mass;
            md.mass = s.massOverride;
        }
        md.I = std::max(centralI, 0.0f) + md.mass * b2Dot(md.center, md.center);
        s.body->SetMassData(&md);
    }

    void DropJoint(BodySlot& s) {
        if (s.joint) world.DestroyJoint(s.joint);
        s.joint = nullptr;
    }

    // Frozen position axes are hard joints to the ground anchored where the
    // body is now, so contacts see the constraint instead of fighting a
    // position snapped back after the step.
    void BuildJoint(BodySlot& s) {
        using namespace constraints;
        DropJoint(s);
        if (s.kind != BodyKind::Dynamic || Held(s)) return;
        const bool fx = (s.constraints & kFreezePositionX) != 0;
        const bool fy = (s.constraints & kFreezePositionY) != 0;
        if (!fx && !fy) return;
        const b2Vec2 anchor = s.body->GetWorldCenter();
        if (fx && fy) {
            b2RevoluteJointDef jd;
            jd.Initialize(ground, s.body, anchor);
            s.joint = world.CreateJoint(&jd);
        } else {
            b2WheelJointDef jd;
            jd.Initialize(ground, s.body, anchor, fx ? b2Vec2(0, 1) : b2Vec2(1, 0));
            s.joint = world.CreateJoint(&jd);
        }
    }

    void ApplyConstraints(BodySlot& s) {
        using namespace constraints;
        if (s.kind != BodyKind::Dynamic) return;
        b2Body* b = s.body;
        if (Held(s)) {
            DropJoint(s);
            if (b->GetType() != b2_kinematicBody) b->SetType(b2_kinematicBody);
            b->SetLinearVelocity(b2Vec2_zero);
            b->SetAngularVelocity(0);
            return;
        }
        if (b->GetType() != b2_dynamicBody) {
            b->SetType(b2_dynamicBody);
            b->SetLinearVelocity(b2Vec2_zero);
            b->SetAngularVelocity(0);
        }
        b->SetFixedRotation((s.constraints & kFreezeRotationZ) != 0);
        b2Vec2 v = b->GetLinearVelocity();
        if (s.constraints & kFreezePositionX) v.x = 0;
        if (s.constraints & kFreezePositionY) v.y = 0;
        b->SetLinearVelocity(v);
        RefreshMass(s);
        BuildJoint(s);
        b->SetAwake(true);
    }

    static float SkinRadius(Vec3 half) {
        return std::min(b2_polygonRadius, 0.25f * std::min(half.x, half.y));
    }

    // Box2D weighs only the polygon core, not its rounding skin; scale the
    // density so that a box's mass is density times its full face area.
    static float CoreDensity(const BoxDef& def) {
        const float r = SkinRadius(def.halfExtents);
        const float full = def.halfExtents.x * def.halfExtents.y;
        return def.density * full / ((def.halfExtents.x - r) * (def.halfExtents.y - r));
    }

    static b2Filter FilterFor(bool solidAndEnabled) {
        b2Filter f;
        f.categoryBits = solidAndEnabled ? kSolidCategory : 0;
        f.maskBits = solidAndEnabled ? kSolidMask : 0;
        return f;
    }

    // Box2D resets a body's sleep timer whenever one of its contacts flips
    // between touching and not, and cubes packed face to face in a pit flip
    // on float noise forever: the pile sits still yet never sleeps. So the
    // timer kept here counts only real motion, and a touching group whose
    // members have all been still long enough is put to sleep together
    // (contacts between sleeping or static bodies are not updated, so
    // nothing flips until something real touches them).
    void SleepStillGroups(float dt) {
        const std::size_t n = bodies.size();
        parent.resize(n);
        bool anyAwake = false;
        for (std::size_t i = 0; i < n; ++i) {
            parent[i] = static_cast<std::uint32_t>(i);
            BodySlot& s = bodies[i];
            if (!s.alive || !s.active || s.body->GetType() == b2_staticBody) continue;
            if (!s.body->IsAwake()) {
                s.stillTime = 0;
                continue;
            }
            anyAwake = true;
            const float v2 = s.body->GetLinearVelocity().LengthSquared();
            const float w = s.body->GetAngularVelocity();
            const bool still = v2 <= b2_linearSleepTolerance * b2_linearSleepTolerance &&
                               w * w <= b2_angularSleepTolerance * b2_angularSleepTolerance;
            s.stillTime = still ? s.stillTime + dt : 0;
        }
        // A pile that sleeps whole has no group to put to sleep.
        if (!anyAwake) return;
        for (b2Contact* c = world.GetContactList(); c; c = c->GetNext()) {
            if (!c->IsTouching()) continue;
            b2Body* a = c->GetFixtureA()->GetBody();
            b2Body* b = c->GetFixtureB()->GetBody();
            if (a->GetType() == b2_staticBody || b->GetType() == b2_staticBody) continue;
            Union(static_cast<std::uint32_t>(a->GetUserData().pointer),
                  static_cast<std::uint32_t>(b->GetUserData().pointer));
        }
        // Each group's least still time, gathered on its root.
        groupStill.assign(n, std::numeric_limits<float>::infinity());
        for (std::size_t i = 0; i < n; ++i) {
            const BodySlot& s = bodies[i];
            if (!s.alive || !s.active || !s.body->IsAwake()) continue;
            float& g = groupStill[Root(static_cast<std::uint32_t>(i))];
            g = std::min(g, s.stillTime);
        }
        for (std::size_t i = 0; i < n; ++i) {
            BodySlot& s = bodies[i];
            if (!s.alive || !s.active || !s.body->IsAwake()) continue;
            if (groupStill[Root(static_cast<std::uint32_t>(i))] >= b2_timeToSleep) {
                s.body->SetAwake(false);
                s.stillTime = 0;
            }
        }
    }

    std::uint32_t Root(std::uint32_t i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    }
    void Union(std::uint32_t a, std::uint32_t b) {
        a = Root(a);
        b = Root(b);
        if (a != b) parent[std::max(a, b)] = std::min(a, b);
    }

    bool Pairable(const ColliderSlot& trig, const ColliderSlot& other) const {
        if (other.body == trig.body || !Live(other)) return false;
        return !(bodies[trig.body].kind == BodyKind::Static && bodies[other.body].kind == BodyKind::Static);
    }

    // Box2D's broad-phase proxy of a collider, found once by walking the tree
    // (a fixture keeps its proxy record for life; only the id in it changes
    // when the body is switched off and on).
    void FindProxies() {
        struct Collect {
            Impl& m;
            const b2BroadPhase& bp;
            bool QueryCallback(int32 proxyId) {
                auto* p = static_cast<const b2FixtureProxy*>(bp.GetUserData(proxyId));
                m.proxyOf[static_cast<std::uint32_t>(p->fixture->GetUserData().pointer)] = p;
                return true;
            }
        };
        const b2BroadPhase& bp = world.GetContactManager().m_broadPhase;
        Collect collect{*this, bp};
        b2AABB all;
        all.lowerBound.Set(-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max());
        all.upperBound.Set(std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
        bp.Query(&collect, all);
    }

    // The fresh pairs of colliders x and y of two different bodies. A pair
    // (trigger t, other o) is tested again when either is dirty: a dirty
    // trigger looks for every collider whose broad-phase box touches its own
    // box, a still one is found by a dirty collider's box touching the
    // trigger's broad-phase box. The box test is symmetric, so one serves
    // both directions of two triggers. `shared` holds the terms of the first
    // colliders of the two bodies.
    void PairUp(const PairTerms& shared, const LiveBox& x, const LiveBox& y) {
        if (!(x.trigger || y.trigger) || !(x.dirty || y.dirty)) return;
        const bool asX = x.trigger && b2TestOverlap(x.dirty ? y.fat : x.fat, x.dirty ? x.bounds : y.bounds);
        const bool asY = y.trigger && b2TestOverlap(y.dirty ? x.fat : y.fat, y.dirty ? y.bounds : x.bounds);
        if (!(asX || asY)) return;
        const PairTerms terms = x.sharesFrame && y.sharesFrame ? shared : Terms(x.box, y.box);
        if (!Overlap(terms, x.box, x.own, y.box, y.own)) return;
        if (asX) fresh.push_back({{x.index, x.gen}, {y.index, y.gen}});
        if (asY) fresh.push_back({{y.index, y.gen}, {x.index, x.gen}});
    }

    // Overlaps change only where something moved or changed: pairs of two
    // colliders that both stood still keep last step's answer, and only the
    // pairs with a dirty collider are tested again. The list comes out as a
    // full rebuild would give it, ordered by trigger then other.
    //
    // Candidate pairs come from one sweep over the bodies along X, each body
    // standing for the union of its colliders' boxes, instead of a tree query
    // per collider. A pair counts as a candidate exactly when the tree query
    // would have returned it (a box against the other's broad-phase box), so
    // the list is the same one, float for float.
    void UpdateTriggers() {
        const std::size_t nc = colliders.size(), nb = bodies.size();
        if (dirty.size() < nc) {
            dirty.resize(nc, 1);
            anyDirty = true;
        }
        // A world asleep and untouched keeps every pair it had.
        if (!anyDirty) return;
        // Buffers that keep their size between steps: written by index, with
        // no capacity check per pair.
        if (kept.size() < triggers.size()) kept.resize(triggers.size());
        std::size_t nKept = 0;
        for (const TriggerContact& p : triggers)
            if (!dirty[p.trigger.index] && !dirty[p.other.index]) kept[nKept++] = p;

        proxyOf.resize(nc, nullptr);
        reach.resize(nb);
        // Every field of an entry is written below: the list only grows, and
        // its entries are not cleared or built anew each step.
        if (live.size() < nc) live.resize(nc);
        std::uint32_t nLive = 0;
        bool searched = false;
        const b2BroadPhase& bp = world.GetContactManager().m_broadPhase;
        for (std::uint32_t b = 0; b < nb; ++b) {
            const BodySlot& s = bodies[b];
            Reach& r = reach[b];
            r.first = nLive;
            r.dirty = r.trigger = false;
            r.isStatic = s.kind == BodyKind::Static;
            if (s.alive && s.active) {
                for (std::uint32_t i : s.colliders) {
                    const ColliderSlot& c = colliders[i];
                    if (!c.enabled) continue;
                    if (!proxyOf[i] && !searched) {
                        FindProxies();
                        searched = true;
                    }
                    if (!proxyOf[i]) continue;  // an enabled body's fixtures always have one
                    LiveBox& l = live[nLive++];
                    l.box = BoxOf(c);
                    l.own = Own(l.box);
                    l.bounds = Bounds(l.box, 0);
                    l.fat = bp.GetFatAABB(proxyOf[i]->proxyId);
                    l.index = i;
                    l.gen = c.gen;
                    l.trigger = c.def.isTrigger;
                    l.dirty = dirty[i] != 0;
                    const Vec3 firstCenter = colliders[live[r.first].index].def.center;
                    l.sharesFrame = std::bit_cast<std::uint32_t>(c.def.center.x) ==
                                        std::bit_cast<std::uint32_t>(firstCenter.x) &&
                                    std::bit_cast<std::uint32_t>(c.def.center.y) ==
                                        std::bit_cast<std::uint32_t>(firstCenter.y);
                    b2AABB g = l.bounds;
                    g.Combine(l.fat);
                    if (nLive - r.first > 1) {
                        r.box.Combine(g);
                    } else {
                        r.box = g;
                    }
                    r.dirty = r.dirty || l.dirty;
                    r.trigger = r.trigger || l.trigger;
                }
            }
            r.count = nLive - r.first;
            if (r.count > 0 && !r.listed) order.push_back(b);
            r.listed = r.count > 0;
        }
        std::erase_if(order, [&](std::uint32_t b) { return !reach[b].listed; });
        // Bodies move little between steps: insertion sort on last step's order.
        for (std::size_t k = 1; k < order.size(); ++k) {
            const std::uint32_t b = order[k];
            const float x = reach[b].box.lowerBound.x;
            std::size_t j = k;
            for (; j > 0 && reach[order[j - 1]].box.lowerBound.x > x; --j) order[j] = order[j - 1];
            order[j] = b;
        }

        fresh.clear();
        for (std::size_t k = 0; k < order.size(); ++k) {
            const Reach& ra = reach[order[k]];
            for (std::size_t l = k + 1; l < order.size(); ++l) {
                const Reach& rb = reach[order[l]];
                if (rb.box.lowerBound.x > ra.box.upperBound.x) break;
                if (!(ra.dirty || rb.dirty) || !(ra.trigger || rb.trigger) || (ra.isStatic && rb.isStatic)) continue;
                if (rb.box.lowerBound.y > ra.box.upperBound.y || ra.box.lowerBound.y > rb.box.upperBound.y) continue;
                const PairTerms shared = Terms(live[ra.first].box, live[rb.first].box);
                for (std::uint32_t i = ra.first; i < ra.first + ra.count; ++i)
                    for (std::uint32_t j = rb.first; j < rb.first + rb.count; ++j) PairUp(shared, live[i], live[j]);
            }
        }

        // Into trigger-then-other order: two stable counting passes, by
        // other and then by trigger.
        auto pass = [&](const std::vector<TriggerContact>& from, std::vector<TriggerContact>& to, auto key) {
            start.assign(nc + 1, 0);
            for (const TriggerContact& p : from) ++start[key(p) + 1];
            for (std::size_t i = 0; i < nc; ++i) start[i + 1] += start[i];
            to.resize(from.size());
            for (const TriggerContact& p : from) to[start[key(p)]++] = p;
        };
        pass(fresh, placed, [](const TriggerContact& p) { return p.other.index; });
        pass(placed, fresh, [](const TriggerContact& p) { return p.trigger.index; });
        auto before = [](const TriggerContact& a, const TriggerContact& b) {
            return a.trigger.index != b.trigger.index ? a.trigger.index < b.trigger.index
                                                      : a.other.index < b.other.index;
        };
        triggers.resize(nKept + fresh.size());
        std::merge(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(nKept), fresh.begin(), fresh.end(),
                   triggers.begin(), before);
        std::fill(dirty.begin(), dirty.end(), 0);
        anyDirty = false;
    }
};

PhysicsWorld::PhysicsWorld(Vec2 gravity) : impl_(std::make_unique<Impl>(gravity)) {}
PhysicsWorld::~PhysicsWorld() = default;
PhysicsWorld::PhysicsWorld(PhysicsWorld&&) noexcept = default;
PhysicsWorld& PhysicsWorld::operator=(PhysicsWorld&&) noexcept = default;

BodyId PhysicsWorld::CreateBody(const BodyDef& def) {
    if (!Finite(def.position) || !Finite(def.angleDeg) || !Finite(def.gravityScale) ||
        !Finite(def.linearDamping) || !Finite(def.angularDamping) || def.linearDamping < 0 ||
        def.angularDamping < 0) {
        Log::Error("PhysicsWorld::CreateBody: non-finite pose or bad damping; no body created");
        return {};
    }
    Impl& m = *impl_;
    std::uint32_t index;
    if (!m.freeBodies.empty()) {
        index = m.freeBodies.back();
        m.freeBodies.pop_back();
    } else {
        index = static_cast<std::uint32_t>(m.bodies.size());
        m.bodies.emplace_back();
    }
    Impl::BodySlot& s = m.bodies[index];
    b2BodyDef bd;
    bd.type = def.kind == BodyKind::Static ? b2_staticBody : b2_dynamicBody;
    bd.position.Set(def.position.x, def.position.y);
    bd.angle = def.angleDeg * kDeg2Rad;
    bd.linearDamping = def.linearDamping;
    bd.angularDamping = def.angularDamping;
    bd.gravityScale = def.gravityScale;
    bd.bullet = def.bullet;
    bd.userData.pointer = index;
    s.body = m.world.CreateBody(&bd);
    s.joint = nullptr;
    s.alive = true;
    s.active = true;
    s.kind = def.kind;
    s.constraints = 0;
    s.massOverride = 0;
    s.colliders.clear();
    ++m.bodyCount;
    return {index, s.gen};
}

void PhysicsWorld::DestroyBody(BodyId id) {
    Impl& m = *impl_;
    Impl::BodySlot* s = m.Find(id);
    if (!s) return;
    m.WakeAround(*s);
    m.MarkDirty(*s);
    for (std::uint32_t c : s->colliders) {
        Impl::ColliderSlot& cs = m.colliders[c];
        m.ForgetProxy(c);
        cs.alive = false;
        cs.fixture = nullptr;
        cs.gen = Impl::NextGen(cs.gen);
        m.freeColliders.push_back(c);
    }
    s->colliders.clear();
    m.DropJoint(*s);
    m.world.DestroyBody(s->body);
    s->body = nullptr;
    s->alive = false;
    s->gen = Impl::NextGen(s->gen);
    m.freeBodies.push_back(id.index);
    --m.bodyCount;
}

bool PhysicsWorld::IsValid(BodyId id) const {
    return impl_->Find(id) != nullptr;
}
int PhysicsWorld::BodyCount() const {
    return impl_->bodyCount;
}

ColliderId PhysicsWorld::AddBox(BodyId bodyId, const BoxDef& def) {
    Impl& m = *impl_;
    Impl::BodySlot* s = m.Find(bodyId);
    if (!s) {
        Log::Error("PhysicsWorld::AddBox: body handle is stale or invalid; no collider added");
        return {};
    }
    const Vec3 h = def.halfExtents;
    std::string problem;
    if (!Finite(h) || !Finite(def.center)) {
        problem = "non-finite size or centre";
    } else if (h.x < kMinHalfExtent || h.y < kMinHalfExtent || h.z <= 0) {
        problem = "half extents must be at least 0.01 in X and Y and positive in Z";
    } else if (def.layer < 0 || def.layer > 31) {
        problem = "layer " + std::to_string(def.layer) + " is outside 0..31";
    } else if (!Finite(def.density) || def.density < 0) {
        problem = "density must be finite and >= 0";
    } else if (!Finite(def.friction) || def.friction < 0) {
        problem = "friction must be finite and >= 0";
    } else if (!Finite(def.restitution) || def.restitution < 0 || def.restitution > 1) {
        problem = "restitution must be within 0..1";
    }
    if (!problem.empty()) {
        Log::Error("PhysicsWorld::AddBox: " + problem + "; no collider added");
        return {};
    }

    std::uint32_t index;
    if (!m.freeColliders.empty()) {
        index = m.freeColliders.back();
        m.freeColliders.pop_back();
    } else {
        index = static_cast<std::uint32_t>(m.colliders.size());
        m.colliders.emplace_back();
    }
    // Box2D rounds polygons by a skin and keeps bodies apart by it; shrinking
    // the core by the same amount makes resting cubes sit flush at their size.
    const float radius = Impl::SkinRadius(h);
    b2PolygonShape shape;
    shape.SetAsBox(h.x - radius, h.y - radius, b2Vec2(def.center.x, def.center.y), 0);
    shape.m_radius = radius;

    b2FixtureDef fd;
    fd.shape = &shape;
    fd.isSensor = def.isTrigger;
    fd.density = def.isTrigger ? 0.0f : Impl::CoreDensity(def);
    fd.friction = def.friction;
    fd.restitution = def.restitution;
    // Triggers never get Box2D contacts: their overlaps are found by Step so
    // that held, static and trigger-vs-trigger pairs are all seen alike.
    fd.filter = Impl::FilterFor(!def.isTrigger);
    fd.userData.pointer = index;

    Impl::ColliderSlot& c = m.colliders[index];
    c.fixture = s->body->CreateFixture(&fd);
    m.ForgetProxy(index);
    c.body = bodyId.index;
    c.alive = true;
    c.enabled = true;
    c.def = def;
    s->colliders.push_back(index);
    m.MarkDirty(index);
    m.RefreshMass(*s);
    return {index, c.gen};
}

void PhysicsWorld::RemoveCollider(ColliderId id) {
    Impl& m = *impl_;
    Impl::ColliderSlot* c = m.Find(id);
    if (!c) return;
    Impl::BodySlot& s = m.bodies[c->body];
    m.WakeAround(*c);
    m.MarkDirty(id.index);
    s.body->DestroyFixture(c->fixture);
    m.ForgetProxy(id.index);
    std::erase(s.colliders, id.index);
    c->fixture = nullptr;
    c->alive = false;
    c->gen = Impl::NextGen(c->gen);
    m.freeColliders.push_back(id.index);
    m.RefreshMass(s);
    if (s.body->GetType() != b2_staticBody) s.body->SetAwake(true);
}

bool PhysicsWorld::IsValid(ColliderId id) const {
    return impl_->Find(id) != nullptr;
}

void PhysicsWorld::SetColliderEnabled(ColliderId id, bool enabled) {
    Impl& m = *impl_;
    Impl::ColliderSlot* c = m.Find(id);
    if (!c || c->enabled == enabled) return;
    Impl::BodySlot& s = m.bodies[c->body];
    if (!enabled) m.WakeAround(*c);
    m.MarkDirty(id.index);
    c->enabled = enabled;
    c->fixture->SetFilterData(Impl::FilterFor(enabled && !c->def.isTrigger));
    c->fixture->SetDensity(enabled && !c->def.isTrigger ? Impl::CoreDensity(c->def) : 0.0f);
    m.RefreshMass(s);
    if (enabled) m.WakeAround(*c);
    if (s.body->GetType() != b2_staticBody) s.body->SetAwake(true);
}

bool PhysicsWorld::ColliderEnabled(ColliderId id) const {
    const Impl::ColliderSlot* c = impl_->Find(id);
    return c && c->enabled;
}

void PhysicsWorld::SetBodyActive(BodyId id, bool active) {
    Impl& m = *impl_;
    Impl::BodySlot* s = m.Find(id);
    if (!s || s->active == active) return;
    if (!active) m.WakeAround(*s);
    m.MarkDirty(*s);
    s->active = active;
    s->body->SetEnabled(active);
    if (active) {
        m.WakeAround(*s);
        if (s->body->GetType() != b2_staticBody) s->body->SetAwake(true);
    }
}

bool PhysicsWorld::BodyActive(BodyId id) const {
    const Impl::BodySlot* s = impl_->Find(id);
    return s && s->active;
}

void PhysicsWorld::SetConstraints(BodyId id, std::uint32_t mask) {
    Impl& m = *impl_;
    Impl::BodySlot* s = m.Find(id);
    if (!s) return;
    if (mask & ~constraints::kAll) {
        Log::Error("PhysicsWorld::SetConstraints: mask " + std::to_string(mask) +
                   " has bits outside 126; those bits are ignored");
        mask &= constraints::kAll;
    }
    s->constraints = mask;
    m.MarkDirty(*s);
    m.ApplyConstraints(*s);
}

std::uint32_t PhysicsWorld::Constraints(BodyId id) const {
    const Impl::BodySlot* s = impl_->Find(id);
    return s ? s->constraints : 0;
}

void PhysicsWorld::SetPose(BodyId id, Vec2 position, float angleDeg) {
    Impl& m = *impl_;
    Impl::BodySlot* s = m.Find(id);
    if (!s) return;
    if (!Finite(position) || !Finite(angleDeg)) {
        Log::Error("PhysicsWorld::SetPose: non-finite pose ignored");
        return;
    }
    // Around where it was and where it is now. Moving it changes no other
    // fixture's broad-phase box, and nothing in between depends on who is
    // awake, so one query after the move wakes what one before and one after
    // would (the body's own fixtures are woken with it below).
    m.wakeBoxes.clear();
    m.NoteWakeBoxes(*s);
    m.MarkDirty(*s);
    s->body->SetTransform(b2Vec2(position.x, position.y), angleDeg * kDeg2Rad);
    if (s->joint) m.BuildJoint(*s);
    m.NoteWakeBoxes(*s);
    m.WakeNoted();
    if (s->body->GetType() != b2_staticBody) s->body->SetAwake(true);
}

Vec2 PhysicsWorld::Position(BodyId id) const {
    const Impl::BodySlot* s = impl_->Find(id);
    if (!s) return {};
    const b2Vec2 p = s->body->GetPosition();
    return {p.x, p.y};
}

float PhysicsWorld::AngleDeg(BodyId id) const {
    const Impl::BodySlot* s = impl_->Find(id);
    return s ? s->body->GetAngle() * kRad2Deg : 0.0f;
}

void PhysicsWorld::SetVelocity(BodyId id, Vec2 velocity) {
    Impl::BodySlot* s = impl_->Find(id);
    if (!s || s->body->GetType() != b2_dynamicBody) return;
    if (!Finite(velocity)) {
        Log::Error("PhysicsWorld::SetVelocity: non-finite velocity ignored");
        return;
    }
    if (s->constraints & constraints::kFreezePositionX) velocity.x = 0;
    if (s->constraints & constraints::kFreezePositionY) velocity.y = 0;
    s->body->SetLinearVelocity(b2Vec2(velocity.x, velocity.y));
    s->body->SetAwake(true);
}

Vec2 PhysicsWorld::Velocity(BodyId id) const {
    const Impl::BodySlot* s = impl_->Find(id);
    if (!s) return {};
    const b2Vec2 v = s->body->GetLinearVelocity();
    return {v.x, v.y};
}

void PhysicsWorld::SetAngularVelocityDeg(BodyId id, float degPerSecond) {
    Impl::BodySlot* s = impl_->Find(id);
    if (!s || s->body->GetType() != b2_dynamicBody) return;
    // Box2D would still integrate an angular velocity on a fixed-rotation body.
    if (s->constraints & constraints::kFreezeRotationZ) return;
    if (!Finite(degPerSecond)) {
        Log::Error("PhysicsWorld::SetAngularVelocityDeg: non-finite value ignored");
        return;
    }
    s->body->SetAngularVelocity(degPerSecond * kDeg2Rad);
    s->body->SetAwake(true);
}

float PhysicsWorld::AngularVelocityDeg(BodyId id) const {
    const Impl::BodySlot* s = impl_->Find(id);
    return s ? s->body->GetAngularVelocity() * kRad2Deg : 0.0f;
}

void PhysicsWorld::SetMass(BodyId id, float kg) {
    Impl::BodySlot* s = impl_->Find(id);
    if (!s) return;
    if (!Finite(kg) || kg <= 0) {
        Log::Error("PhysicsWorld::SetMass: mass must be finite and > 0; ignored");
        return;
    }
    s->massOverride = kg;
    impl_->RefreshMass(*s);
}

float PhysicsWorld::Mass(BodyId id) const {
    const Impl::BodySlot* s = impl_->Find(id);
    return s ? s->body->GetMass() : 0.0f;
}

bool PhysicsWorld::MovedInLastStep(BodyId id) const {
    const Impl::BodySlot* s = impl_->Find(id);
    return s && s->moved;
}

void PhysicsWorld::SetBullet(BodyId id, bool bullet) {
    Impl::BodySlot* s = impl_->Find(id);
    if (s) s->body->SetBullet(bullet);
}

bool PhysicsWorld::IsBullet(BodyId id) const {
    const Impl::BodySlot* s = impl_->Find(id);
    return s && s->body->IsBullet();
}

bool PhysicsWorld::IsAwake(BodyId id) const {
    const Impl::BodySlot* s = impl_->Find(id);
    return s && s->active && s->body->IsAwake();
}

void PhysicsWorld::Step(float dt) {
    if (!Finite(dt) || dt <= 0) {
        Log::Error("PhysicsWorld::Step: dt must be finite and > 0; step skipped");
        return;
    }
    Impl& m = *impl_;
    for (Impl::BodySlot& s : m.bodies)
        s.awakeBefore = s.alive && s.active && s.kind != BodyKind::Static && s.body->IsAwake();
    m.world.Step(dt, kVelocityIterations, kPositionIterations);
    m.SleepStillGroups(dt);
    for (Impl::BodySlot& s : m.bodies) {
        s.moved = s.alive && s.active && s.kind != BodyKind::Static && (s.awakeBefore || s.body->IsAwake());
        if (s.moved) m.MarkDirty(s);
    }
    m.UpdateTriggers();
}

void PhysicsWorld::TimeSteps(bool on) {
    g_timeSteps.store(on, std::memory_order_relaxed);
}

bool PhysicsWorld::TimingSteps() {
    return g_timeSteps.load(std::memory_order_relaxed);
}

PhysicsWorld::StepTimes PhysicsWorld::LastStepTimes() const {
    const b2Profile& p = impl_->world.GetProfile();
    return {p.step * 1000.0f, p.solveTOI * 1000.0f};
}

const std::vector<TriggerContact>& PhysicsWorld::TriggerContacts() const {
    return impl_->triggers;
}

std::vector<ColliderId> PhysicsWorld::OverlapBox(Vec3 center, Vec3 halfExtents,
                                                 std::uint32_t layerMask,
                                                 bool includeTriggers) const {
    std::vector<ColliderId> out;
    OverlapBox(center, halfExtents, layerMask, includeTriggers, out);
    return out;
}

void PhysicsWorld::OverlapBox(Vec3 center, Vec3 halfExtents, std::uint32_t layerMask, bool includeTriggers,
                              std::vector<ColliderId>& out) const {
    out.clear();
    if (!Finite(center) || !Finite(halfExtents) || halfExtents.x < 0 || halfExtents.y < 0 ||
        halfExtents.z < 0) {
        Log::Error("PhysicsWorld::OverlapBox: bad centre or half extents; nothing found");
        return;
    }
    const Impl& m = *impl_;
    WorldBox query;
    query.cx = center.x;
    query.cy = center.y;
    query.hx = halfExtents.x;
    query.hy = halfExtents.y;
    query.cz = center.z;
    query.hz = halfExtents.z;
    m.Candidates(Bounds(query, 0));
    for (std::uint32_t i : m.scratch) {
        const Impl::ColliderSlot& c = m.colliders[i];
        if (!m.Live(c) || (c.def.isTrigger && !includeTriggers)) continue;
        if ((layerMask & (1u << c.def.layer)) == 0) continue;
        if (Overlap(query, m.BoxOf(c))) out.push_back(m.IdOf(i));
    }
}

std::optional<RayHit> PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                            std::uint32_t layerMask, bool includeTriggers) const {
    const float len = direction.Length();
    if (!Finite(origin) || !Finite(direction) || !(len > 0) || std::isnan(maxDistance) ||
        maxDistance < 0) {
        Log::Error("PhysicsWorld::Raycast: bad origin, direction or distance; no hit");
        return std::nullopt;
    }
    const Vec3 dir = direction / len;
    const Impl& m = *impl_;
    std::optional<RayHit> best;
    for (std::uint32_t i = 0; i < m.colliders.size(); ++i) {
        const Impl::ColliderSlot& c = m.colliders[i];
        if (!m.Live(c) || (c.def.isTrigger && !includeTriggers)) continue;
        if ((layerMask & (1u << c.def.layer)) == 0) continue;
        const WorldBox b = m.BoxOf(c);
        // Into the box's frame: undo the rotation about Z.
        const float px = origin.x - b.cx, py = origin.y - b.cy;
        const float o[3] = {px * b.ux + py * b.uy, -px * b.uy + py * b.ux, origin.z - b.cz};
        const float d[3] = {dir.x * b.ux + dir.y * b.uy, -dir.x * b.uy + dir.y * b.ux, dir.z};
        const float h[3] = {b.hx, b.hy, b.hz};
        float tEnter = -std::numeric_limits<float>::infinity();
        float tExit = std::numeric_limits<float>::infinity();
        bool miss = false;
        for (int a = 0; a < 3 && !miss; ++a) {
            if (std::fabs(d[a]) < 1e-12f) {
                miss = std::fabs(o[a]) > h[a];
                continue;
            }
            float t0 = (-h[a] - o[a]) / d[a], t1 = (h[a] - o[a]) / d[a];
            if (t0 > t1) std::swap(t0, t1);
            tEnter = std::max(tEnter, t0);
            tExit = std::min(tExit, t1);
            miss = tEnter > tExit;
        }
        if (miss || tEnter < 0 || tEnter > maxDistance) continue;
        if (!best || tEnter < best->distance) {
            best = RayHit{m.IdOf(i), origin + dir * tEnter, tEnter};
        }
    }
    return best;
}

std::uint64_t PhysicsWorld::User(ColliderId id) const {
    const Impl::ColliderSlot* c = impl_->Find(id);
    return c ? c->def.user : 0;
}

int PhysicsWorld::Layer(ColliderId id) const {
    const Impl::ColliderSlot* c = impl_->Find(id);
    return c ? c->def.layer : 0;
}

bool PhysicsWorld::IsTrigger(ColliderId id) const {
    const Impl::ColliderSlot* c = impl_->Find(id);
    return c && c->def.isTrigger;
}

BodyId PhysicsWorld::BodyOf(ColliderId id) const {
    const Impl::ColliderSlot* c = impl_->Find(id);
    return c ? BodyId{c->body, impl_->bodies[c->body].gen} : BodyId{};
}

}  // namespace engine

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
// Box2D's own timer, defined here so that its clock reads can be switched
// off: Box2D calls these through its procedure linkage table, so the
// program's definitions are the ones it uses (a static Box2D then leaves
// its own out). Only its profile reads them; nothing in a step depends on
// what they say. The start is kept as the steady clock's nanoseconds.
namespace {
unsigned long long SteadyNanoseconds() {
    return static_cast<unsigned long long>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}
}  // namespace

b2Timer::b2Timer() {
    Reset();
}

void b2Timer::Reset() {
    m_start_sec = 0;
    m_start_usec = 0;
    if (!engine::g_timeSteps.load(std::memory_order_relaxed)) return;
    m_start_sec = SteadyNanoseconds();
}

float b2Timer::GetMilliseconds() const {
    if (!engine::g_timeSteps.load(std::memory_order_relaxed) || m_start_sec == 0) return 0.0f;
    const auto now = SteadyNanoseconds();
    return now > m_start_sec ? static_cast<float>(static_cast<double>(now - m_start_sec) * 1e-6) : 0.0f;
}
#endif
