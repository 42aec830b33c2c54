#pragma once
/// Work handed to the main thread from any other: one first-in first-out
/// queue behind one lock, drained once a frame by the dispatcher's `Update`.
///
/// Actions run outside the lock, in the order they were queued (per queuing
/// thread, the order that thread queued them). An action queued from the main
/// thread while the queue drains runs in the same drain; one queued from
/// another thread meanwhile waits for the next drain, so a busy network cannot
/// hold the frame.

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "game/core/scene_singleton.h"

namespace pellix {

class MainThreadDispatcher : public SceneSingleton<MainThreadDispatcher> {
public:
    using Action = std::function<void()>;
    static const char* TypeName() { return "MainThreadDispatcher"; }

    /// Any thread.
    static void Enqueue(Action action);
    /// Runs what is queued; main thread only. Returns how many actions ran.
    static int Drain();
    /// Actions waiting for the next drain. Any thread.
    static std::size_t Pending();
    /// Drops what is queued (a new game, a test).
    static void Clear();

    void Update() override { Drain(); }

private:
    struct Queue {
        std::mutex lock;
        std::deque<Action> actions;
        std::atomic<std::thread::id> drainingThread{};
        std::deque<Action> batch;  // touched only by the draining thread
    };
    static Queue& Shared();
};

}  // namespace pellix
