#pragma once
/// Objects and components. A `World` owns every `GameObject`; objects own their
/// components. Lifecycle calls follow the common engine order: Awake when a
/// component is added to an active object (or when its object first becomes
/// active), OnEnable when it becomes active and enabled, Start before its first
/// Update, Update every frame, OnDisable, OnDestroy. Destruction is deferred to
/// the end of the frame, so pointers handed out stay valid for the frame.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/math.h"

namespace engine {

class GameObject;
class World;
class Renderer;
class Collider;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return owner_; }

    Vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p) { localPosition_ = p; ++version_; }
    Quat localRotation() const { return localRotation_; }
    void SetLocalRotation(Quat q) {
        localRotation_ = q;
        hasEulerHint_ = false;
        ++version_;
    }
    /// Euler degrees in [0, 360). Angles that were set as Euler angles read
    /// back as given (wrapped), not as a round trip through the quaternion.
    Vec3 localEulerAngles() const;
    void SetLocalEulerAngles(Vec3 deg);
    Vec3 localScale() const { return localScale_; }
    void SetLocalScale(Vec3 s) { localScale_ = s; ++version_; }

    Vec3 position() const;
    void SetPosition(Vec3 world);
    Quat rotation() const;
    void SetRotation(Quat world);
    Vec3 eulerAngles() const { return parent_ ? rotation().EulerAngles() : localEulerAngles(); }
    void SetEulerAngles(Vec3 deg) { SetRotation(Quat::Euler(deg)); }
    /// Product of the scales up the hierarchy (no shear: fine for this game).
    Vec3 lossyScale() const;
    Vec3 TransformPoint(Vec3 local) const;

    Transform* parent() const { return parent_; }
    /// Re-parents; with worldPositionStays the world pose is kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int i) const { return children_.at(static_cast<size_t>(i)); }
    Transform* Find(const std::string& childName) const;
    /// Bumped on every local change; physics uses it to notice moves by code.
    std::uint64_t version() const { return version_; }

private:
    friend class GameObject;
    friend class World;
    GameObject& owner_;
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localEulerHint_{};
    bool hasEulerHint_ = false;
    Vec3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    std::uint64_t version_ = 0;
};

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    GameObject& gameObject() const { return *object_; }
    Transform& transform() const;
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    /// Enabled and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    /// Overrides need not call this one: it only notes that the component
    /// has nothing to do every frame, so the frame loop stops visiting it.
    virtual void Update();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    /// Once per physics step for every collider overlapping one of this
    /// object's trigger colliders.
    /// Overrides need not call this one: it only notes that the component
    /// does not listen, so that trigger delivery passes it by.
    virtual void OnTriggerStay(Collider& /*other*/) { triggerless_ = true; }
    bool listensToTriggers() const { return !triggerless_; }
    /// World-space drawing (cubes, effects); called for active components.
    virtual void Render3D(Renderer& /*renderer*/) {}
    /// Screen-space drawing after the 3-D pass, in object creation order.
    virtual void RenderUi(Renderer& /*renderer*/) {}

private:
    friend class GameObject;
    friend class World;
    GameObject* object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
    bool updateless_ = false;     // its Update is the empty one above
    bool triggerless_ = false;    // its OnTriggerStay is the empty one above
};

class GameObject {
public:
    GameObject(World& world, std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    World& world() const { return world_; }
    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void SetLayer(int l) { layer_ = l; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    template <typename T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// Marked for destruction at the end of the frame.
    bool IsDestroyed() const { return destroyed_; }
    /// Keeps the object when another scene is loaded.
    void DontDestroyOnLoad() { persistent_ = true; }
    bool persistent() const { return persistent_; }
    /// Rises with each object its world makes: sorts objects into creation
    /// order without a walk of the world.
    std::uint64_t creationIndex() const { return creationIndex_; }
    /// The top of this object's hierarchy (itself when it has no parent).
    const GameObject& root() const;
    /// Changes whenever an object of this one's hierarchy is added, removed,
    /// re-parented, (de)activated, destroyed or given a component, or one of
    /// their components is enabled or disabled: what a cache of one tree
    /// keeps while the rest of the world changes. It only rises, and an
    /// object that comes to stand in another tree finds a value it has never
    /// had.
    std::uint64_t treeVersion() const { return root().treeStamp_; }

private:
    friend class World;
    friend class Transform;
    friend class Component;
    void Attach(std::unique_ptr<Component> c);
    void PropagateActivation(bool nowActive);
    // Recomputes the cached activeInHierarchy of this object and its subtree.
    void RefreshActive();

    World& world_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    // Kept up to date on every activation or re-parenting, so that the loops
    // over every object each frame need not climb the hierarchy.
    bool activeInHierarchy_ = true;
    bool destroyed_ = false;
    bool persistent_ = false;
    std::uint64_t creationIndex_ = 0;
    std::uint64_t treeStamp_ = 0;  // meaningful at a root: see treeVersion()
    // Of its components, how many have not started, and how many may have an
    // Update: the frame loop's walks of the world pass objects with none.
    std::uint32_t unstarted_ = 0;
    std::uint32_t updating_ = 0;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

/// Every live object of the loaded scenes. One world is current at a time
/// (`World::Current()`), which is what scene singletons search.
class World {
public:
    World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    static World* Current();

    GameObject* CreateObject(std::string name, Transform* parent = nullptr);
    /// Deferred to the end of the frame; children go too.
    void Destroy(GameObject* object);
    /// Destroys every object not kept with DontDestroyOnLoad, at once.
    void ClearScene();

    template <typename T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (const auto& o : objects_) {
            if (o->destroyed_) continue;
            if (!includeInactive && !o->activeInHierarchy()) continue;
            if (auto* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    GameObject* Find(const std::string& name) const;
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

    /// A scene being put together wakes as a whole, as a loaded scene does:
    /// between `BeginBuild` and `EndBuild` components are added and objects
    /// (de)activated without any lifecycle call, so references and hooks can
    /// be set first. `EndBuild` then calls Awake on every component of the
    /// active objects in creation order, and after all of them OnEnable on
    /// the enabled ones: every start-up finds the whole scene in place. Calls
    /// nest; the outermost `EndBuild` wakes.
    void BeginBuild() { ++building_; }
    void EndBuild();
    bool building() const { return building_ > 0; }

    /// Start for components that have not started, then Update, for every
    /// active and enabled component in creation order.
    void UpdateComponents();
    void SendApplicationPause(bool paused);
    void Render3D(Renderer& renderer);
    void RenderUi(Renderer& renderer);
    /// Removes objects destroyed during the frame.
    void FlushDestroyed();
    /// How many components the frame's Update pass visits while nothing is
    /// added, activated or destroyed (for tests and benchmarks).
    size_t UpdateListSize() const;
    /// Changes whenever an object or component is added, (de)activated,
    /// enabled, disabled, re-parented or destroyed: caches of what the world
    /// holds keep while it stands still.
    std::uint64_t structureVersion() const { return structure_; }

    /// Called when a component's object goes away, so that services holding
    /// references (tweens, routines, physics) can drop them.
    using DestroyHook = std::function<void(GameObject&)>;
    void AddDestroyHook(DestroyHook hook) { destroyHooks_.push_back(std::move(hook)); }

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    void DestroyNow(GameObject* object);
    void UpdateFrom(size_t object, size_t component);
    // Bumped whenever what the frame loops visit may change: an object or a
    // component added, an activation, an enabling, a destruction. While it
    // stands still, nothing new is due to start and the list of components
    // with an Update holds.
    void Touch() { ++structure_; }
    /// A change in `o`'s tree: its root takes the new version.
    void Touch(const GameObject& o) {
        ++structure_;
        const_cast<GameObject&>(o.root()).treeStamp_ = structure_;
    }
    struct Updater {
        std::uint32_t object, component;
    };
    std::uint64_t structure_ = 0;
    std::uint64_t created_ = 0;
    std::uint64_t startedAt_ = ~0ull;
    std::uint64_t listedAt_ = ~0ull;
    std::vector<Updater> updaters_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<DestroyHook> destroyHooks_;
    bool hasPendingDestroy_ = false;
    int building_ = 0;
    World* previous_ = nullptr;
};

// Defined here, not in the source, so that it inlines: the physics loops ask
// it of every body and of every trigger pair each step.
inline bool Component::isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy(); }

template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (includeInactive || activeInHierarchy())
        if (auto* t = GetComponent<T>()) return t;
    for (Transform* child : transform_.children()) {
        if (auto* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

}  // namespace engine
