#include "engine/routine.h"

#include <algorithm>

#include "engine/object.h"

namespace engine {

RoutineScheduler& Routines() {
    static RoutineScheduler s;
    return s;
}

RoutineScheduler::~RoutineScheduler() { Clear(); }

void RoutineScheduler::Clear() {
    auto entries = std::move(entries_);
    entries_.clear();
    for (auto& e : entries)
        if (e.handle) e.handle.destroy();
}

RoutineId RoutineScheduler::Start(Routine routine, const Component* owner) {
    Routine::Handle h = routine.Release();
    if (!h) return 0;
    RoutineId id = next_++;
    const void* obj = owner ? static_cast<const void*>(&owner->gameObject()) : nullptr;
    entries_.push_back({id, h, owner, obj});
    // Run to the first suspension point now; the routine may stop itself or
    // others meanwhile, so look it up again afterwards.
    h.resume();
    auto it = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
    if (it != entries_.end() && it->handle.done()) {
        it->handle.destroy();
        entries_.erase(it);
    }
    return id;
}

void RoutineScheduler::Stop(RoutineId id) {
    for (auto& e : entries_) {
        if (e.id == id && e.handle) {
            // Marked dead; reaped at the next update so that a routine may
            // stop itself from inside its own body.
            e.owner = nullptr;
            e.object = nullptr;
            e.id = 0;
        }
    }
}

void RoutineScheduler::StopAll(const Component* owner) {
    if (!owner) return;
    for (auto& e : entries_)
        if (e.owner == owner) e.id = 0;
}

void RoutineScheduler::StopAllForObject(const void* gameObject) {
    if (!gameObject) return;
    for (auto& e : entries_)
        if (e.object == gameObject) e.id = 0;
}

bool RoutineScheduler::IsRunning(RoutineId id) const {
    if (id == 0) return false;
    for (const auto& e : entries_)
        if (e.id == id) return !e.handle.done();
    return false;
}

int RoutineScheduler::Count() const {
    int n = 0;
    for (const auto& e : entries_)
        if (e.id != 0) ++n;
    return n;
}

void RoutineScheduler::Update(float gameDelta, float realDelta) {
    // Routines started during this pass wait for the next one.
    size_t n = entries_.size();
    for (size_t i = 0; i < n && i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (e.id == 0 || e.handle.done()) continue;
        auto& p = e.handle.promise();
        if (p.waitFrame) {
            p.waitFrame = false;
        } else {
            p.waitLeft -= p.waitClock == Clock::Game ? gameDelta : realDelta;
            if (p.waitLeft > 1e-6f) continue;
        }
        // Copy first: resuming may start routines and move the entries.
        Routine::Handle h = e.handle;
        h.resume();
    }
    // Reap finished and stopped routines.
    // The list is kept between frames so that reaping allocates nothing; it
    // is taken out while in use, in case destroying a frame reaches back here.
    std::vector<Routine::Handle> dead = std::move(dead_);
    dead.clear();
    std::erase_if(entries_, [&](const Entry& e) {
        if (e.id == 0 || e.handle.done()) {
            dead.push_back(e.handle);
            return true;
        }
        return false;
    });
    for (auto h : dead) h.destroy();
    dead.clear();
    dead_ = std::move(dead);
}

}  // namespace engine
