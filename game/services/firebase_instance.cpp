/*
 * Lets one dependency check run at a time and holds callbacks until one succeeds. ChecAndTryInit
 * queues a callback and starts a check if none is running; OnCheckCompleted publishes the instance
 * and takes over the queue. `g_mutex` guards the queue and the running flag, while the instance
 * pointer is atomic so that HasInstance can read it without the lock.
 */
#include "game/services/firebase_instance.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "engine/log.h"
#include "platform/firebase.h"

namespace pellix {

namespace {
using platform::firebase::DependencyStatus;
using platform::firebase::FirebaseApp;

std::atomic<FirebaseApp*> sInstance{nullptr};
std::mutex g_mutex;
std::vector<FirebaseInstance::Callback> EventOnInitSuccess;
bool sIsInitializing = false;

void OnCheckCompleted(DependencyStatus status) {
    if (status != DependencyStatus::Available) {
        engine::Log::Error(std::string("Could not resolve all Firebase dependencies: ") +
                           platform::firebase::ToString(status));
        std::lock_guard lock(g_mutex);
        sIsInitializing = false;
        return;
    }
    std::vector<FirebaseInstance::Callback> ready;
    {
        std::lock_guard lock(g_mutex);
        // Set under the lock: a caller either joins the list taken here or sees readiness.
        sInstance.store(FirebaseApp::DefaultInstance(), std::memory_order_release);
        ready.swap(EventOnInitSuccess);
        sIsInitializing = false;
    }
    // The lock is released by now because a callback may call ChecAndTryInit, which takes
    // `g_mutex` again, and std::mutex is not recursive.
    for (auto& cb : ready) cb();
}
}  // namespace

bool FirebaseInstance::HasInstance() { return sInstance.load(std::memory_order_acquire) != nullptr; }

void FirebaseInstance::ChecAndTryInit(Callback callback) {
    bool start = false;
    bool ready = false;
    {
        std::lock_guard lock(g_mutex);
        // Relaxed order is enough, since the pointer is stored under this same mutex.
        ready = sInstance.load(std::memory_order_relaxed) != nullptr;
        if (!ready) {
            EventOnInitSuccess.push_back(std::move(callback));
            // Only the call that raises the flag gets `start`: three calls before the first check
            // ends make one check and three waiting callbacks.
            if (!sIsInitializing) sIsInitializing = start = true;
        }
    }
    if (ready) {
        if (callback) callback();
        return;
    }
    // Called without the lock, as OnCheckCompleted takes it and would deadlock if it ran on this
    // thread at once.
    if (start) FirebaseApp::CheckAndFixDependenciesAsync(OnCheckCompleted);
}

bool FirebaseInstance::IsInitializing() {
    std::lock_guard lock(g_mutex);
    return sIsInitializing;
}

int FirebaseInstance::Waiting() {
    std::lock_guard lock(g_mutex);
    return static_cast<int>(EventOnInitSuccess.size());
}

void FirebaseInstance::Reset() {
    std::lock_guard lock(g_mutex);
    sInstance.store(nullptr);
    EventOnInitSuccess.clear();
    sIsInitializing = false;
}

}  // namespace pellix
