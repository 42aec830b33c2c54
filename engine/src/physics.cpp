#include "engine/physics.h"

#include <algorithm>

namespace engine {
namespace {
PhysicsWorld* g_world = nullptr;
std::vector<Rigidbody*> g_bodies;
std::vector<Collider*> g_colliders;
// Components by their server collider's index: a pair names its colliders
// by handle, and a handle whose collider went away (or whose slot was reused)
// finds nothing.
std::vector<Collider*> g_byIndex;
// Trigger pairs being delivered; handlers may change the server's list.
std::vector<TriggerContact> g_delivering;
std::vector<ColliderId> g_overlapIds;
// Indices of the components of one object that may hear trigger pairs.
std::vector<size_t> g_listeners;
// Some body or collider may still lack its server object: one has woken, or
// the server changed. A sync that builds them all clears it; one whose shape
// the server refused keeps it, and is tried again at every sync, as before.
bool g_unbuilt = true;

Collider* FromId(ColliderId id) {
    if (id.index >= g_byIndex.size()) return nullptr;
    Collider* c = g_byIndex[id.index];
    return c && c->id() == id ? c : nullptr;
}

void Forget(const Collider* c) {
    if (c->id().Valid() && c->id().index < g_byIndex.size() && g_byIndex[c->id().index] == c)
        g_byIndex[c->id().index] = nullptr;
}

bool Usable(const Collider* c) { return c && c->isActiveAndEnabled() && !c->gameObject().IsDestroyed(); }

float AngleZ(const Transform& t) {
    float z = t.eulerAngles().z;
    return z > 180 ? z - 360 : z;
}
}  // namespace

// ---- Collider ---------------------------------------------------------------

Rigidbody* Collider::attachedRigidbody() const { return gameObject().GetComponent<Rigidbody>(); }

void Collider::Awake() {
    g_colliders.push_back(this);
    g_unbuilt = true;
}

void Collider::OnEnable() {
    if (g_world && id_.Valid()) g_world->SetColliderEnabled(id_, true);
    if (g_world && ownBody_.Valid()) g_world->SetBodyActive(ownBody_, true);
}

void Collider::OnDisable() {
    if (g_world && id_.Valid()) g_world->SetColliderEnabled(id_, false);
    if (g_world && ownBody_.Valid()) g_world->SetBodyActive(ownBody_, false);
}

void Collider::OnDestroy() {
    if (g_world && id_.Valid()) g_world->SetColliderEnabled(id_, false);
    if (g_world && ownBody_.Valid()) g_world->DestroyBody(ownBody_);
    Forget(this);
    id_ = {};
    ownBody_ = {};
    std::erase(g_colliders, this);
}

BoxDef BoxCollider::Shape() const {
    BoxDef d;
    // Shapes ignore the object's scale: a cube popping in from scale 0 must
    // not get a degenerate box.
    d.halfExtents = {size.x / 2, size.y / 2, size.z / 2};
    d.center = {center.x, center.y, transform().position().z + center.z};
    d.isTrigger = isTrigger;
    d.friction = friction;
    d.restitution = bounciness;
    d.density = density;
    d.layer = gameObject().layer();
    d.user = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(static_cast<const Collider*>(this)));
    return d;
}

// ---- Rigidbody --------------------------------------------------------------

void Rigidbody::Awake() {
    g_bodies.push_back(this);
    g_unbuilt = true;
}

void Rigidbody::OnEnable() {
    if (g_world && id_.Valid()) {
        g_world->SetBodyActive(id_, true);
        syncedVersion_ = ~0ull;  // re-read the pose it was given while pooled
    }
}

void Rigidbody::OnDisable() {
    if (g_world && id_.Valid()) g_world->SetBodyActive(id_, false);
}

void Rigidbody::OnDestroy() {
    if (g_world && id_.Valid()) g_world->DestroyBody(id_);
    id_ = {};
    std::erase(g_bodies, this);
}

void Rigidbody::SetConstraints(std::uint32_t mask) {
    constraints_ = mask;
    if (g_world && id_.Valid()) g_world->SetConstraints(id_, mask);
}

Vec3 Rigidbody::velocity() const {
    if (g_world && id_.Valid()) {
        Vec2 v = g_world->Velocity(id_);
        return {v.x, v.y, 0};
    }
    return pendingVelocity_;
}

void Rigidbody::SetVelocity(Vec3 v) {
    pendingVelocity_ = v;
    hasPendingVelocity_ = !(g_world && id_.Valid());
    if (!hasPendingVelocity_) g_world->SetVelocity(id_, {v.x, v.y});
}

void Rigidbody::SetAngularVelocity(float degPerSecond) {
    if (g_world && id_.Valid()) g_world->SetAngularVelocityDeg(id_, degPerSecond);
}

bool Rigidbody::IsSleeping() const { return g_world && id_.Valid() && !g_world->IsAwake(id_); }

// ---- Physics ----------------------------------------------------------------

void Physics::SetWorld(PhysicsWorld* world) {
    g_world = world;
    g_unbuilt = true;
    g_byIndex.clear();
    // Handles of another server mean nothing here.
    for (Rigidbody* rb : g_bodies) {
        rb->id_ = {};
        rb->syncedVersion_ = ~0ull;
    }
    for (Collider* c : g_colliders) {
        c->id_ = {};
        c->ownBody_ = {};
        c->syncedVersion_ = ~0ull;
    }
}

PhysicsWorld* Physics::world() { return g_world; }

void Physics::Sync() {
    if (!g_world) return;
    if (g_unbuilt) {
        bool all = true;
        std::vector<Rigidbody*> massDirty;
        for (Rigidbody* rb : g_bodies) {
            if (rb->id_.Valid()) continue;
            Transform& t = rb->transform();
            BodyDef def;
            def.kind = BodyKind::Dynamic;
            Vec3 p = t.position();
            def.position = {p.x, p.y};
            def.angleDeg = AngleZ(t);
            def.linearDamping = rb->drag;
            def.angularDamping = rb->angularDrag;
            def.gravityScale = rb->useGravity ? 1.0f : 0.0f;
            def.bullet = rb->bullet;
            rb->syncedBullet_ = rb->bullet;
            rb->id_ = g_world->CreateBody(def);
            g_world->SetConstraints(rb->id_, rb->constraints_);
            g_world->SetBodyActive(rb->id_, rb->isActiveAndEnabled());
            rb->syncedVersion_ = t.version();
            massDirty.push_back(rb);
            all = all && rb->id_.Valid();
        }
        for (Collider* c : g_colliders) {
            if (c->id_.Valid()) continue;
            Rigidbody* rb = c->attachedRigidbody();
            BodyId body;
            if (rb && rb->id_.Valid()) {
                body = rb->id_;
                if (std::find(massDirty.begin(), massDirty.end(), rb) == massDirty.end())
                    massDirty.push_back(rb);
            } else {
                BodyDef def;
                def.kind = BodyKind::Static;
                Vec3 p = c->transform().position();
                def.position = {p.x, p.y};
                def.angleDeg = AngleZ(c->transform());
                c->ownBody_ = g_world->CreateBody(def);
                c->syncedVersion_ = c->transform().version();
                body = c->ownBody_;
                g_world->SetBodyActive(body, c->isActiveAndEnabled());
            }
            c->id_ = g_world->AddBox(body, c->Shape());
            if (c->id_.Valid()) {
                if (g_byIndex.size() <= c->id_.index) g_byIndex.resize(c->id_.index + 1, nullptr);
                g_byIndex[c->id_.index] = c;
            }
            g_world->SetColliderEnabled(c->id_, c->isActiveAndEnabled());
            all = all && c->id_.Valid();
        }
        for (Rigidbody* rb : massDirty) g_world->SetMass(rb->id_, rb->mass);
        g_unbuilt = !all;
    }
    for (Rigidbody* rb : g_bodies) {
        if (!rb->isActiveAndEnabled()) continue;
        Transform& t = rb->transform();
        if (t.version() != rb->syncedVersion_) {
            Vec3 p = t.position();
            g_world->SetPose(rb->id_, {p.x, p.y}, AngleZ(t));
            rb->syncedVersion_ = t.version();
        }
        if (rb->bullet != rb->syncedBullet_) {
            rb->syncedBullet_ = rb->bullet;
            g_world->SetBullet(rb->id_, rb->bullet);
        }
        if (rb->hasPendingVelocity_) {
            rb->hasPendingVelocity_ = false;
            g_world->SetVelocity(rb->id_, {rb->pendingVelocity_.x, rb->pendingVelocity_.y});
        }
    }
    for (Collider* c : g_colliders) {
        if (!c->ownBody_.Valid() || !c->isActiveAndEnabled()) continue;
        Transform& t = c->transform();
        if (t.version() != c->syncedVersion_) {
            Vec3 p = t.position();
            g_world->SetPose(c->ownBody_, {p.x, p.y}, AngleZ(t));
            c->syncedVersion_ = t.version();
        }
    }
}

void Physics::Step(float dt) {
    if (!g_world) return;
    Sync();
    g_world->Step(dt);
    for (Rigidbody* rb : g_bodies) {
        if (!rb->isActiveAndEnabled() || !rb->id_.Valid()) continue;
        if ((rb->constraints_ & FreezeAll) == FreezeAll) continue;
        // A body that slept through the step is where it was written last.
        if (!g_world->MovedInLastStep(rb->id_)) continue;
        Transform& t = rb->transform();
        Vec2 p = g_world->Position(rb->id_);
        float z = t.position().z;
        t.SetPosition({p.x, p.y, z});
        float angle = g_world->AngleDeg(rb->id_);
        if (t.parent())
            t.SetRotation(Quat::Euler({0, 0, angle}));
        else
            t.SetLocalEulerAngles({0, 0, angle});
        rb->syncedVersion_ = t.version();
    }
    // Copy: handlers may disable colliders or give objects back to a pool.
    g_delivering.assign(g_world->TriggerContacts().begin(), g_world->TriggerContacts().end());
    // A cube hears of several pairs a step, one after another, and most of
    // its components never listen: the trigger, whether it can be used, and
    // which of its object's components might listen are looked up once for
    // its pairs while the world's structure stands. Whatever would change
    // them (enabling or disabling, (de)activating, destroying, adding a
    // component) changes the structure; a component found not to listen
    // never listens again.
    Collider* trig = nullptr;
    ColliderId trigId{};
    const World* trigWorld = nullptr;
    std::uint64_t listenersAt = 0;
    for (const TriggerContact& tc : g_delivering) {
        if (!trig || tc.trigger != trigId || trigWorld->structureVersion() != listenersAt) {
            trig = FromId(tc.trigger);
            trigId = tc.trigger;
            if (!Usable(trig)) {
                trig = nullptr;
                continue;
            }
            const GameObject& o = trig->gameObject();
            trigWorld = &o.world();
            listenersAt = trigWorld->structureVersion();
            g_listeners.clear();
            for (size_t i = 0; i < o.components().size(); ++i) {
                const Component* comp = o.components()[i].get();
                if (comp->enabled() && comp->listensToTriggers()) g_listeners.push_back(i);
            }
        }
        Collider* other = FromId(tc.other);
        if (!Usable(other)) continue;
        GameObject& o = trig->gameObject();
        const World& world = *trigWorld;
        bool called = false;
        for (size_t k = 0; k < g_listeners.size(); ++k) {
            const size_t i = g_listeners[k];
            Component* comp = o.components()[i].get();
            if (!comp->enabled() || !comp->listensToTriggers()) continue;
            // Only a handler can have switched either collider off.
            if (called && (!Usable(trig) || !Usable(other))) break;
            comp->OnTriggerStay(*other);
            called = true;
            if (world.structureVersion() == listenersAt) continue;
            // The handler changed the world (it may have added a listener to
            // this very object): the rest of the object is walked whole, and
            // the next pair looks everything up again.
            for (size_t j = i + 1; j < o.components().size(); ++j) {
                Component* next = o.components()[j].get();
                if (!next->enabled() || !next->listensToTriggers()) continue;
                if (!Usable(trig) || !Usable(other)) break;
                next->OnTriggerStay(*other);
            }
            trig = nullptr;
            break;
        }
    }
}

std::vector<Collider*> Physics::OverlapBox(Vec3 center, Vec3 halfExtents, std::uint32_t layerMask) {
    std::vector<Collider*> out;
    OverlapBox(center, halfExtents, layerMask, out);
    return out;
}

void Physics::OverlapBox(Vec3 center, Vec3 halfExtents, std::uint32_t layerMask, std::vector<Collider*>& out) {
    out.clear();
    if (!g_world) return;
    Sync();
    g_world->OverlapBox(center, halfExtents, layerMask, true, g_overlapIds);
    for (ColliderId id : g_overlapIds) {
        Collider* c = FromId(id);
        if (Usable(c)) out.push_back(c);
    }
}

std::optional<RaycastHit> Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                           std::uint32_t layerMask) {
    if (!g_world) return std::nullopt;
    Sync();
    auto hit = g_world->Raycast(origin, direction, maxDistance, layerMask);
    if (!hit) return std::nullopt;
    Collider* c = FromId(hit->collider);
    if (!Usable(c)) return std::nullopt;
    return RaycastHit{c, hit->point, hit->distance};
}

}  // namespace engine
