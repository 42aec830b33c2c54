/*
 * Hands out scene objects from one pool per template and takes them back for reuse. Spawn finds or
 * creates the pool, which reuses an idle instance or builds a new one, then moves it to the scene
 * root and activates it. Despawn looks for the pool that lists the instance as spawned, and that
 * pool deactivates it, parents it under the manager and stacks it.
 */
#include "game/board/gpool_manager.h"

#include <algorithm>

#include "engine/log.h"

namespace pellix {

engine::GameObject* GPoolManager::ObjectPool::Create() {
    if (!_template || !_template->build) return nullptr;
    return _template->build(owner_.gameObject().world());
}

engine::GameObject* GPoolManager::ObjectPool::Get() {
    engine::GameObject* o = nullptr;
    // With a destroyed object on top of a live one, the first pass drops the top and the second
    // returns the live one.
    while (!_objectPool.empty() && !o) {
        o = _objectPool.back();
        _objectPool.pop_back();
        // Something outside the pool destroyed it: drop it, take the next.
        if (o->IsDestroyed()) o = nullptr;
    }
    if (!o) o = Create();
    if (!o) return nullptr;
    _spawned.push_back(o);
    return o;
}

bool GPoolManager::ObjectPool::Check(const engine::GameObject* instance) const {
    return std::find(_spawned.begin(), _spawned.end(), instance) != _spawned.end();
}

void GPoolManager::ObjectPool::Push(engine::GameObject* instance) { _objectPool.push_back(instance); }

void GPoolManager::ObjectPool::DespawnAndReset(engine::GameObject* instance) {
    instance->SetActive(false);
    instance->transform().SetParent(&owner_.transform(), true);
    // Leaving _spawned makes Check fail from now on, so a second Despawn of the same idle object
    // is logged instead of stacking it twice.
    std::erase(_spawned, instance);
    Push(instance);
}

engine::GameObject* GPoolManager::Spawn(const ObjectTemplate* tmpl) {
    if (!tmpl) {
        engine::Log::Error("Error Unable Spawn null Object");
        return nullptr;
    }
    engine::GameObject* o = nullptr;
    for (auto& pool : m_Pools) {
        if (pool->templ() == tmpl) {
            o = pool->Get();
            break;
        }
    }
    if (!o) {
        // Pools are matched by template address, not name, and keep that pointer for later builds,
        // so the template must outlive them.
        m_Pools.push_back(std::make_unique<ObjectPool>(*this, tmpl));
        o = m_Pools.back()->Get();
    }
    if (!o) {
        engine::Log::Error("Error Unable Spawn Object " + tmpl->name);
        return nullptr;
    }
    o->transform().SetParent(nullptr, true);
    o->SetActive(true);
    return o;
}

void GPoolManager::Despawn(engine::GameObject* instance) {
    if (!instance) {
        engine::Log::Error("Error Unable Despawn null Object");
        return;
    }
    bool found = false;
    for (auto& pool : m_Pools) {
        if (pool->Check(instance)) {
            pool->DespawnAndReset(instance);
            found = true;
        }
    }
    if (!found) engine::Log::Error("Unknown Despawn Object");
}

int GPoolManager::SpawnedCount(const ObjectTemplate* tmpl) const {
    for (const auto& p : m_Pools)
        if (p->templ() == tmpl) return p->SpawnedCount();
    return 0;
}

int GPoolManager::PooledCount(const ObjectTemplate* tmpl) const {
    for (const auto& p : m_Pools)
        if (p->templ() == tmpl) return p->PooledCount();
    return 0;
}

}  // namespace pellix
