/*
 * Runs a scene: a World owns the objects, each object owns its components, and transforms link
 * objects into trees. Handlers run in the order Awake, OnEnable, Start, Update, with OnDisable and
 * OnDestroy at the end, and per-component flags keep each step from being repeated. Structural
 * changes are reported through Touch; UpdateComponents compares structure_ with saved values to
 * decide whether its lists still hold. Destroy only marks an object, and FlushDestroyed later
 * unlinks and frees it, so pointers to it hold until then.
 */
#include "engine/object.h"

#include <algorithm>

namespace engine {
namespace {
// The world built last. Each world remembers the one before it, so nested worlds behave like a
// stack.
World* g_current = nullptr;
}

// ---- Transform --------------------------------------------------------------

Vec3 Transform::position() const {
    if (!parent_) return localPosition_;
    return parent_->TransformPoint(localPosition_);
}

// Scales, then rotates, then moves. With scale 2, a turn of 90 degrees about Z and position (5, 0,
// 0), local (1, 0, 0) becomes (2, 0, 0), then (0, 2, 0), then (5, 2, 0).
Vec3 Transform::TransformPoint(Vec3 local) const {
    Vec3 p = rotation() * local.Scaled(lossyScale());
    return position() + p;
}

void Transform::SetPosition(Vec3 world) {
    if (!parent_) {
        SetLocalPosition(world);
        return;
    }
    // Undoes the steps of TransformPoint in reverse: the move, the turn, then the scale.
    Vec3 rel = parent_->rotation().Inverse() * (world - parent_->position());
    Vec3 s = parent_->lossyScale();
    // An axis with zero scale cannot be inverted; it gets 0 instead of a division by zero.
    SetLocalPosition({s.x != 0 ? rel.x / s.x : 0, s.y != 0 ? rel.y / s.y : 0,
                      s.z != 0 ? rel.z / s.z : 0});
}

Vec3 Transform::localEulerAngles() const {
    // Many angle triples describe one rotation, so the angles that were set are preferred. X = 100
    // reads back as 100, while the quaternion alone would give (80, 180, 180).
    if (hasEulerHint_)
        return {WrapDegrees(localEulerHint_.x), WrapDegrees(localEulerHint_.y),
                WrapDegrees(localEulerHint_.z)};
    return localRotation_.EulerAngles();
}

void Transform::SetLocalEulerAngles(Vec3 deg) {
    localRotation_ = Quat::Euler(deg);
    localEulerHint_ = deg;
    hasEulerHint_ = true;
    ++version_;
}

Quat Transform::rotation() const {
    if (!parent_) return localRotation_;
    return parent_->rotation() * localRotation_;
}

void Transform::SetRotation(Quat world) {
    if (!parent_) {
        SetLocalRotation(world);
        return;
    }
    // Solves parent * local = world for local; the parent's inverse has to stand on the left.
    SetLocalRotation(parent_->rotation().Inverse() * world);
}

Vec3 Transform::lossyScale() const {
    if (!parent_) return localScale_;
    return parent_->lossyScale().Scaled(localScale_);
}

// Relinks this transform, then sends activation handlers if the new parent changes the active
// state. Without worldPositionStays the local values are kept, so the object moves with its new
// parent. The caller must not pass a descendant of this transform, because the walks up to the
// root would then never end.
void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_ || parent == this) return;
    // The world pose has to be read before relinking, as it is computed through the old parent.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    bool wasActive = owner_.activeInHierarchy();
    // The tree it leaves changes as much as the one it joins.
    owner_.world().Touch(owner_);
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    owner_.world().Touch(owner_);
    owner_.RefreshActive();
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3{1, 1, 1};
        // Divides out the new parent's scale: world scale 2 under a parent of scale 4 needs local
        // 0.5. Where the parent's scale is 0, the old world scale is stored as it is.
        SetLocalScale({ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                       ps.z != 0 ? ws.z / ps.z : ws.z});
    }
    ++version_;
    bool nowActive = owner_.activeInHierarchy();
    // Sent last, so handlers see the final links and pose.
    if (wasActive != nowActive) owner_.PropagateActivation(nowActive);
}

// Looks at direct children only, active or not, and returns the first match.
Transform* Transform::Find(const std::string& childName) const {
    for (Transform* c : children_)
        if (c->gameObject().name() == childName) return c;
    return nullptr;
}

// ---- Component --------------------------------------------------------------

Transform& Component::transform() const { return object_->transform(); }

// Reached when a subclass has no Update of its own. It marks the component so the update list
// drops it, and lowers the object's count so that an object at 0 is skipped when listing. An
// override must not call this, or it would be dropped too.
void Component::Update() {
    if (updateless_) return;
    updateless_ = true;
    --object_->updating_;
}

// enabledCalled_ records that OnEnable ran without a matching OnDisable, which keeps the two
// paired. On an inactive object only the flag changes, and PropagateActivation sends OnEnable once
// the object becomes active.
void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    object_->world().Touch(*object_);
    if (!object_->activeInHierarchy() || object_->IsDestroyed()) return;
    if (enabled) {
        if (!enabledCalled_ && !object_->world().building()) {
            // Set before the call, so a handler that disables its own component gets the matching
            // OnDisable.
            enabledCalled_ = true;
            OnEnable();
        }
    } else if (enabledCalled_) {
        enabledCalled_ = false;
        OnDisable();
    }
}

// ---- GameObject -------------------------------------------------------------

GameObject::GameObject(World& world, std::string name)
    : world_(world), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

const GameObject& GameObject::root() const {
    const Transform* t = &transform_;
    while (t->parent_) t = t->parent_;
    return t->owner_;
}

// Recomputes the cached active flag from this object's own switch and its parent's cached flag, so
// the parent has to be right first. It calls no activation handlers; callers do that through
// PropagateActivation.
void GameObject::RefreshActive() {
    const Transform* p = transform_.parent_;
    const bool now = activeSelf_ && (!p || p->owner_.activeInHierarchy_);
    // A subtree already right stays right below.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    world_.Touch(*this);
    // Children read the flag just written above, so they come after it.
    for (Transform* k : transform_.children_) k->owner_.RefreshActive();
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->object_ = this;
    components_.push_back(std::move(c));
    // A new component counts as unstarted until its Start, and as updating until the base Update
    // says otherwise.
    ++unstarted_;
    ++updating_;
    world_.Touch(*this);
    // When this fails, Awake waits for EndBuild or for the object's next activation.
    if (activeInHierarchy() && !destroyed_ && !world_.building()) {
        raw->awoken_ = true;
        raw->Awake();
        // Checked after Awake, which may have disabled the component or already caused its
        // OnEnable.
        if (raw->enabled_ && !raw->enabledCalled_) {
            raw->enabledCalled_ = true;
            raw->OnEnable();
        }
    }
}

// Under an inactive parent only activeSelf_ changes and no handler runs. Otherwise the flags of
// the whole subtree are settled before the first handler is called.
void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    bool was = activeInHierarchy();
    activeSelf_ = active;
    RefreshActive();
    bool now = activeInHierarchy();
    if (was != now) PropagateActivation(now);
}

// Calls the handlers that follow from a change of active state, parent before children. Awake runs
// once in a component's life, OnEnable at every activation while it is enabled.
void GameObject::PropagateActivation(bool nowActive) {
    // A scene being built wakes as a whole at its end.
    if (nowActive && world_.building()) return;
    // Index loops: handlers may add components or children.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (nowActive) {
            if (!c->awoken_) {
                c->awoken_ = true;
                c->Awake();
            }
            if (c->enabled_ && !c->enabledCalled_) {
                c->enabledCalled_ = true;
                c->OnEnable();
            }
        } else if (c->enabledCalled_) {
            c->enabledCalled_ = false;
            c->OnDisable();
        }
    }
    // The children as they were before any handler ran, copied onto one
    // stack shared by the nested calls, so that spawning from a pool does not
    // allocate.
    static std::vector<Transform*> stack;
    const size_t base = stack.size();
    stack.insert(stack.end(), transform_.children_.begin(), transform_.children_.end());
    const size_t end = stack.size();
    // Indexed, because nested calls may grow the stack and move its storage; each call shrinks it
    // back to its own base.
    for (size_t i = base; i < end; ++i) {
        GameObject& o = stack[i]->owner_;
        // A child switched off by itself was inactive before and stays so, along with everything
        // below it.
        if (o.activeSelf_) o.PropagateActivation(nowActive);
    }
    stack.resize(base);
}

// ---- World ------------------------------------------------------------------

World::World() : previous_(g_current) { g_current = this; }

World::~World() {
    // Destroy in reverse creation order, giving OnDisable/OnDestroy a chance to run.
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) {
        GameObject& o = **it;
        if (!o.destroyed_) {
            // Marked first, so a handler that calls Destroy on this object finds nothing left to
            // do.
            o.destroyed_ = true;
            for (auto& c : o.components_) {
                if (c->enabledCalled_) {
                    c->enabledCalled_ = false;
                    c->OnDisable();
                }
            }
            for (auto& c : o.components_)
                if (c->awoken_) c->OnDestroy();
            for (auto& hook : destroyHooks_) hook(o);
        }
    }
    // Freed only after the handlers of every object have run, since they may still reach one
    // another.
    objects_.clear();
    // A world that is no longer the current one must not replace the newer one.
    if (g_current == this) g_current = previous_;
}

World* World::Current() { return g_current; }

// The world keeps ownership. The returned pointer stays good while objects_ grows, as each object
// has its own allocation.
GameObject* World::CreateObject(std::string name, Transform* parent) {
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject* o = objects_.back().get();
    Touch(*o);
    o->creationIndex_ = ++created_;
    // The local pose is kept, so the object is placed relative to its parent.
    if (parent) o->transform().SetParent(parent, false);
    return o;
}

// Marks the object and its subtree, children first, and sends OnDisable at once. OnDestroy, the
// hooks and the unlinking wait for FlushDestroyed. Null and already marked objects are ignored.
void World::Destroy(GameObject* object) {
    if (!object || object->destroyed_) return;
    // Children go with their parent.
    std::vector<Transform*> kids = object->transform().children();
    // Walks a copy, as an OnDisable handler may change the child list.
    for (Transform* k : kids) Destroy(&k->gameObject());
    if (object->activeInHierarchy()) {
        for (auto& c : object->components_) {
            if (c->enabledCalled_) {
                c->enabledCalled_ = false;
                c->OnDisable();
            }
        }
    }
    object->destroyed_ = true;
    hasPendingDestroy_ = true;
    Touch(*object);
}

// Destroys everything that is neither persistent nor below a persistent ancestor. Protection runs
// downwards only: a persistent child goes with a parent that is not kept.
void World::ClearScene() {
    for (auto& o : objects_) {
        if (o->persistent_) continue;
        // A child of a kept object stays with it.
        bool keptByParent = false;
        for (Transform* t = o->transform().parent(); t; t = t->parent())
            if (t->gameObject().persistent_) keptByParent = true;
        if (!keptByParent) Destroy(o.get());
    }
    FlushDestroyed();
}

// Wakes the built scene in two passes, so every Awake of the first pass has run before the second
// pass sends an OnEnable that may rely on it.
void World::EndBuild() {
    // Builds nest and only the outermost end wakes the scene: at depth 2 the first call lowers the
    // count to 1 and returns. A call without an open build does nothing.
    if (building_ == 0 || --building_ > 0) return;
    // Index loops: start-ups may create objects, which wake on their own.
    for (size_t i = 0; i < objects_.size(); ++i) {
        GameObject* o = objects_[i].get();
        if (o->destroyed_ || !o->activeInHierarchy()) continue;
        for (size_t j = 0; j < o->components_.size(); ++j) {
            Component* c = o->components_[j].get();
            if (c->awoken_) continue;
            c->awoken_ = true;
            c->Awake();
        }
    }
    for (size_t i = 0; i < objects_.size(); ++i) {
        GameObject* o = objects_[i].get();
        if (o->destroyed_ || !o->activeInHierarchy()) continue;
        for (size_t j = 0; j < o->components_.size(); ++j) {
            Component* c = o->components_[j].get();
            if (!c->awoken_ || !c->enabled_ || c->enabledCalled_) continue;
            c->enabledCalled_ = true;
            c->OnEnable();
        }
    }
}

// Scans in creation order and returns the first active match, so an earlier object hides later
// ones of the same name.
GameObject* World::Find(const std::string& name) const {
    for (const auto& o : objects_)
        if (!o->destroyed_ && o->activeInHierarchy() && o->name_ == name) return o.get();
    return nullptr;
}

// Two saved versions spare the full walks: startedAt_ is the structure at which no Start was left
// due, listedAt_ the one updaters_ was made for. While the world stands still, a frame only runs
// through updaters_.
void World::UpdateComponents() {
    // Entries are positions, not pointers, so they hold only while structure_ is unchanged.
    // Disabled and unstarted components are listed too and are filtered when the list is run.
    auto ListUpdaters = [this](size_t i) {
        const GameObject* o = objects_[i].get();
        for (size_t j = 0; j < o->components_.size(); ++j)
            if (!o->components_[j]->updateless_)
                updaters_.push_back({static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j)});
    };
    // Start runs for every component due to start before any Update of this frame.
    if (startedAt_ != structure_) {
        const std::uint64_t before = structure_;
        // The list of components to update is due too, as a rule: it is made
        // in the same walk, behind the Starts, for as long as no Start
        // changes the world (and made again below once one has).
        const bool listing = listedAt_ != structure_;
        if (listing) updaters_.clear();
        // The size is read anew each time, so objects created by a Start are reached in this same
        // walk.
        for (size_t i = 0; i < objects_.size(); ++i) {
            GameObject* o = objects_[i].get();
            if (o->destroyed_ || !o->activeInHierarchy()) continue;
            if (o->unstarted_ != 0) {
                for (size_t j = 0; j < o->components_.size(); ++j) {
                    Component* c = o->components_[j].get();
                    if (c->enabled_ && !c->started_) {
                        c->started_ = true;
                        --o->unstarted_;
                        c->Start();
                    }
                }
            }
            if (listing && o->updating_ != 0 && structure_ == before) ListUpdaters(i);
        }
        // A Start that changed things may have left something due.
        if (structure_ == before) {
            startedAt_ = structure_;
            if (listing) listedAt_ = structure_;
        }
    }
    if (listedAt_ != structure_) {
        updaters_.clear();
        for (size_t i = 0; i < objects_.size(); ++i) {
            const GameObject* o = objects_[i].get();
            if (o->destroyed_ || !o->activeInHierarchy() || o->updating_ == 0) continue;
            ListUpdaters(i);
        }
        listedAt_ = structure_;
    }
    // Compared after each Update to notice a change that makes the remaining positions unreliable.
    const std::uint64_t at = structure_;
    bool prune = false;
    for (const Updater& u : updaters_) {
        GameObject* o = objects_[u.object].get();
        Component* c = o->components_[u.component].get();
        if (c->enabled_ && c->started_ && o->activeInHierarchy() && !o->destroyed_) {
            c->Update();
            // Its first Update told us it has none: the list was built before
            // it could say so, and would call it every frame from now on.
            prune |= c->updateless_;
        }
        // Something changed under the list: the rest of the pass walks
        // every object, as if there had been no list.
        if (structure_ != at) return UpdateFrom(u.object, u.component + 1);
    }
    // Erased after the loop, since erasing inside it would upset the iteration. The structure is
    // unchanged here, so the stored positions still hold.
    if (prune)
        std::erase_if(updaters_, [this](const Updater& u) {
            return objects_[u.object]->components_[u.component]->updateless_;
        });
}

size_t World::UpdateListSize() const { return updaters_.size(); }


// Finishes an interrupted pass without updating a component twice. If component 2 of object 5
// changed the world, it resumes at object 5, component 3, and later objects begin at 0. Objects
// must not be removed from objects_ during the pass, or the positions would shift.
void World::UpdateFrom(size_t first, size_t firstComponent) {
    for (size_t i = first; i < objects_.size(); ++i) {
        GameObject* o = objects_[i].get();
        if (o->destroyed_ || !o->activeInHierarchy()) continue;
        for (size_t j = i == first ? firstComponent : 0; j < o->components_.size(); ++j) {
            Component* c = o->components_[j].get();
            // A component added during this pass starts next frame.
            if (c->enabled_ && c->started_ && o->activeInHierarchy() && !o->destroyed_) c->Update();
        }
    }
}

void World::SendApplicationPause(bool paused) {
    for (size_t i = 0; i < objects_.size(); ++i) {
        GameObject* o = objects_[i].get();
        if (o->destroyed_ || !o->activeInHierarchy()) continue;
        for (size_t j = 0; j < o->components_.size(); ++j)
            if (o->components_[j]->enabled_) o->components_[j]->OnApplicationPause(paused);
    }
}

// Both loops hold iterators, so a Render3D handler must not create objects or attach components to
// the object being drawn.
void World::Render3D(Renderer& renderer) {
    for (auto& o : objects_) {
        if (o->destroyed_ || !o->activeInHierarchy()) continue;
        for (auto& c : o->components_)
            if (c->enabled_) c->Render3D(renderer);
    }
}

void World::RenderUi(Renderer& renderer) {
    for (size_t i = 0; i < objects_.size(); ++i) {
        GameObject* o = objects_[i].get();
        if (o->destroyed_ || !o->activeInHierarchy()) continue;
        for (auto& c : o->components_)
            if (c->enabled_) c->RenderUi(renderer);
    }
}

// Runs OnDestroy and the hooks while the parent and child links still stand, then cuts both. The
// memory is freed later by FlushDestroyed.
void World::DestroyNow(GameObject* o) {
    for (auto& c : o->components_)
        if (c->awoken_) c->OnDestroy();
    for (auto& hook : destroyHooks_) hook(*o);
    if (Transform* p = o->transform().parent()) {
        auto& sib = p->children_;
        // Without this the parent would keep a pointer to a freed transform.
        sib.erase(std::remove(sib.begin(), sib.end(), &o->transform()), sib.end());
        Touch(p->owner_);
        o->transform().parent_ = nullptr;
        o->RefreshActive();
    }
    std::vector<Transform*> kids = std::move(o->transform().children_);
    o->transform().children_.clear();
    for (Transform* k : kids) {
        // A child still linked here must not keep a pointer to the parent about to be freed.
        k->parent_ = nullptr;
        // A root of its own now.
        Touch(k->owner_);
        k->owner_.RefreshActive();
    }
}

void World::FlushDestroyed() {
    if (!hasPendingDestroy_) return;
    hasPendingDestroy_ = false;
    // All marked objects are unlinked before the first is freed, as unlinking one writes to its
    // parent and children, which may be marked too.
    for (auto& o : objects_)
        if (o->destroyed_) DestroyNow(o.get());
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->destroyed_; });
    // Erasing shifts the positions that updaters_ stores, so the change has to be reported after
    // it.
    Touch();
}

}  // namespace engine
