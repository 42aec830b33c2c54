/*
 * Runs each piece of work on its own thread, or holds it until LaunchHeld or HoldLaunches(false).
 * One mutex guards all the state, and finished threads stay in g_threads until JoinAll.
 */
#include "platform/tasks.h"

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace platform {
namespace {
std::mutex g_tasksMutex;
std::condition_variable g_idle;
std::vector<std::thread> g_threads;
int g_running = 0;
long long g_started = 0;
// Ids of running work, taken from g_started, so they rise in starting order.
std::set<long long> g_live;
bool g_hold = false;
std::vector<std::function<void()>> g_held;

void StartLocked(std::function<void()> work);
}  // namespace

void Tasks::Run(std::function<void()> work) {
    std::lock_guard lock(g_tasksMutex);
    if (g_hold) {
        g_held.push_back(std::move(work));
        return;
    }
    StartLocked(std::move(work));
}

void Tasks::HoldLaunches(bool hold) {
    std::lock_guard lock(g_tasksMutex);
    g_hold = hold;
    if (!hold)
        for (auto& w : std::exchange(g_held, {})) StartLocked(std::move(w));
}

int Tasks::LaunchHeld() {
    std::lock_guard lock(g_tasksMutex);
    auto held = std::exchange(g_held, {});
    for (auto& w : held) StartLocked(std::move(w));
    return static_cast<int>(held.size());
}

namespace {
// The caller holds g_tasksMutex. Work is counted before its thread exists, so WaitIdle can't miss
// it.
void StartLocked(std::function<void()> work) {
    ++g_running;
    long long id = g_started++;
    g_live.insert(id);
    g_threads.emplace_back([w = std::move(work), id] {
        w();
        // Locked only after the work is done, so the work itself can call Tasks::Run.
        std::lock_guard done(g_tasksMutex);
        --g_running;
        g_live.erase(id);
        g_idle.notify_all();
    });
}
}  // namespace

bool Tasks::WaitIdle(std::chrono::milliseconds timeout) {
    std::unique_lock lock(g_tasksMutex);
    return g_idle.wait_for(lock, timeout, [] { return g_running == 0; });
}

void Tasks::JoinAll() {
    // Repeats because work being joined may start more.
    for (;;) {
        std::vector<std::thread> batch;
        {
            std::lock_guard lock(g_tasksMutex);
            // Work never started is dropped: the run is ending.
            g_held.clear();
            batch.swap(g_threads);
        }
        if (batch.empty()) return;
        // Joined without the lock, which ending threads need. A task must not call this, as it
        // would join itself.
        for (std::thread& t : batch) t.join();
    }
}

long long Tasks::Started() {
    std::lock_guard lock(g_tasksMutex);
    return g_started;
}

bool Tasks::WaitStartedSince(long long mark, std::chrono::milliseconds timeout) {
    std::unique_lock lock(g_tasksMutex);
    // With mark 5, work 3 may still run; only ids from 5 up are waited for.
    return g_idle.wait_for(lock, timeout, [mark] { return g_live.lower_bound(mark) == g_live.end(); });
}

int Tasks::Running() {
    std::lock_guard lock(g_tasksMutex);
    return g_running;
}

}  // namespace platform
