#pragma once
/// Recycles scene objects made from templates, so cubes and effects are not
/// created and destroyed during play. The pool never shrinks.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"
#include "game/core/scene_singleton.h"

namespace pellix {

/// What the pool clones: a named recipe that builds a fresh, complete object.
struct ObjectTemplate {
    std::string name;
    std::function<engine::GameObject*(engine::World&)> build;
};

class GPoolManager : public SceneSingleton<GPoolManager> {
public:
    static const char* TypeName() { return "GPoolManager"; }

    class ObjectPool {
    public:
        ObjectPool(GPoolManager& owner, const ObjectTemplate* tmpl) : owner_(owner), _template(tmpl) {}
        const ObjectTemplate* templ() const { return _template; }
        /// An inactive instance, or a new clone when none is left; none when
        /// the template cannot build.
        engine::GameObject* Get();
        bool Check(const engine::GameObject* instance) const;
        void DespawnAndReset(engine::GameObject* instance);
        int SpawnedCount() const { return static_cast<int>(_spawned.size()); }
        int PooledCount() const { return static_cast<int>(_objectPool.size()); }
        const std::vector<engine::GameObject*>& Spawned() const { return _spawned; }

    private:
        engine::GameObject* Create();
        void Push(engine::GameObject* instance);
        GPoolManager& owner_;
        const ObjectTemplate* _template;
        std::vector<engine::GameObject*> _objectPool;  // used as a stack
        std::vector<engine::GameObject*> _spawned;
    };

    /// A live instance at the scene root, or none (logged) for a null template.
    engine::GameObject* Spawn(const ObjectTemplate* tmpl);
    /// Gives an instance back; an object no pool handed out is logged and left alone.
    void Despawn(engine::GameObject* instance);

    /// Live instances of one template (for tests and the state dump).
    int SpawnedCount(const ObjectTemplate* tmpl) const;
    int PooledCount(const ObjectTemplate* tmpl) const;

private:
    std::vector<std::unique_ptr<ObjectPool>> m_Pools;
};

}  // namespace pellix
