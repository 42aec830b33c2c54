#include "platform/tasks.h"

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace platform {
namespace {
std::mutex g_mutex;
std::condition_variable g_idle;
std::vector<std::thread> g_threads;
int g_running = 0;
long long g_started = 0;
std::set<long long> g_live;
}  // namespace

void Tasks::Run(std::function<void()> work) {
    std::lock_guard lock(g_mutex);
    ++g_running;
    long long id = g_started++;
    g_live.insert(id);
    g_threads.emplace_back([w = std::move(work), id] {
        w();
        std::lock_guard done(g_mutex);
        --g_running;
        g_live.erase(id);
        g_idle.notify_all();
    });
}

bool Tasks::WaitIdle(std::chrono::milliseconds timeout) {
    std::unique_lock lock(g_mutex);
    return g_idle.wait_for(lock, timeout, [] { return g_running == 0; });
}

void Tasks::JoinAll() {
    for (;;) {
        std::vector<std::thread> batch;
        {
            std::lock_guard lock(g_mutex);
            batch.swap(g_threads);
        }
        if (batch.empty()) return;
        for (std::thread& t : batch) t.join();
    }
}

long long Tasks::Started() {
    std::lock_guard lock(g_mutex);
    return g_started;
}

bool Tasks::WaitStartedSince(long long mark, std::chrono::milliseconds timeout) {
    std::unique_lock lock(g_mutex);
    return g_idle.wait_for(lock, timeout, [mark] { return g_live.lower_bound(mark) == g_live.end(); });
}

int Tasks::Running() {
    std::lock_guard lock(g_mutex);
    return g_running;
}

}  // namespace platform
