/*
 * Enqueue adds work to a locked list, and Drain swaps that list into a batch and runs it without
 * the lock. The stored id of the draining thread sends work queued by a running action into the
 * same batch.
 */
#include "game/ads/main_thread_dispatcher.h"

#include <utility>

namespace pellix {

MainThreadDispatcher::Queue& MainThreadDispatcher::Shared() {
    static Queue q;
    return q;
}

void MainThreadDispatcher::Enqueue(Action action) {
    if (!action) return;
    Queue& q = Shared();
    // Only the draining thread can find its own id here, so it may touch batch without the lock.
    if (q.drainingThread.load(std::memory_order_acquire) == std::this_thread::get_id()) {
        q.batch.push_back(std::move(action));
        return;
    }
    std::lock_guard guard(q.lock);
    q.actions.push_back(std::move(action));
}

int MainThreadDispatcher::Drain() {
    Queue& q = Shared();
    // A drain inside a drain (an action pumping frames) keeps to the outer one.
    if (q.drainingThread.load(std::memory_order_acquire) == std::this_thread::get_id()) return 0;
    {
        std::lock_guard guard(q.lock);
        if (q.actions.empty()) return 0;
        q.batch.swap(q.actions);
    }
    q.drainingThread.store(std::this_thread::get_id(), std::memory_order_release);
    int ran = 0;
    // Emptiness is tested afresh on each pass because a running action may append to batch.
    while (!q.batch.empty()) {
        Action a = std::move(q.batch.front());
        q.batch.pop_front();
        a();
        ++ran;
    }
    // The default id matches no running thread, so Enqueue uses the locked list again.
    q.drainingThread.store(std::thread::id(), std::memory_order_release);
    return ran;
}

std::size_t MainThreadDispatcher::Pending() {
    Queue& q = Shared();
    std::lock_guard guard(q.lock);
    return q.actions.size();
}

void MainThreadDispatcher::Clear() {
    Queue& q = Shared();
    std::lock_guard guard(q.lock);
    q.actions.clear();
}

}  // namespace pellix
