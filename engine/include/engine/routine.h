#pragma once
/// Routines: C++20 coroutines driven by the frame loop. A routine waits for a
/// number of seconds on a named clock, or for the next frame, and can be
/// stopped. Routines started for an owner stop when the owner's object is
/// destroyed or deactivated.
///
///     engine::Routine Blink(...) {
///         co_await engine::WaitForSeconds(0.5f, engine::Clock::Real);
///         co_await engine::NextFrame();
///     }
///     engine::Routines().Start(Blink(...), this);

#include <coroutine>
#include <cstdint>
#include <exception>
#include <vector>

#include "engine/block_pool.h"
#include "engine/clock.h"

namespace engine {

class Component;

struct WaitForSeconds {
    float seconds;
    Clock clock;
};
struct NextFrame {};

class Routine {
public:
    struct promise_type {
        float waitLeft = 0;
        Clock waitClock = Clock::Game;
        bool waitFrame = false;
        // Frames come and go with every effect that waits: reuse them.
        static void* operator new(std::size_t bytes) { return PoolAllocate(bytes); }
        static void operator delete(void* frame, std::size_t bytes) noexcept { PoolFree(frame, bytes); }
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
        std::suspend_always await_transform(WaitForSeconds w) {
            waitLeft = w.seconds;
            waitClock = w.clock;
            waitFrame = false;
            return {};
        }
        std::suspend_always await_transform(NextFrame) {
            waitLeft = 0;
            waitFrame = true;
            return {};
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = o.h_;
            o.h_ = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle Release() {
        Handle h = h_;
        h_ = {};
        return h;
    }

private:
    Handle h_{};
};

/// Identifies a started routine; 0 is none.
using RoutineId = std::uint64_t;

class RoutineScheduler {
public:
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    /// Runs the routine up to its first wait at once, like common engines.
    RoutineId Start(Routine routine, const Component* owner = nullptr);
    void Stop(RoutineId id);
    void StopAll(const Component* owner);
    void StopAllForObject(const void* gameObject);
    bool IsRunning(RoutineId id) const;
    int Count() const;
    /// Resumes every routine whose wait is over.
    void Update(float gameDelta, float realDelta);
    void Clear();

private:
    struct Entry {
        RoutineId id;
        Routine::Handle handle;
        const Component* owner;
        const void* object;
    };
    std::vector<Entry> entries_;
    std::vector<Routine::Handle> dead_;  // scratch of Update
    RoutineId next_ = 1;
};

/// The frame loop's scheduler.
RoutineScheduler& Routines();

}  // namespace engine
