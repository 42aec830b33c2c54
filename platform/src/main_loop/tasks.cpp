// The tasks without threads (the browser): work waits in a queue until the
// main loop launches it, between two frames, where a worker would have run it
// meanwhile. Work runs to its end, so nothing ever runs beside the game.

#include <functional>
#include <utility>
#include <vector>

#include "platform/tasks.h"

namespace platform {
namespace {
std::vector<std::function<void()>> g_queued;
long long g_started = 0;
bool g_launching = false;
}  // namespace

void Tasks::Run(std::function<void()> work) { g_queued.push_back(std::move(work)); }

// Launches are always held here; the main loop's LaunchHeld starts them.
void Tasks::HoldLaunches(bool) {}

int Tasks::LaunchHeld() {
    // Work queued by work that runs now waits for the next launch, as a
    // worker started meanwhile would run after this frame.
    if (g_launching) return 0;
    g_launching = true;
    auto batch = std::exchange(g_queued, {});
    for (auto& w : batch) {
        ++g_started;
        w();
    }
    g_launching = false;
    return static_cast<int>(batch.size());
}

bool Tasks::WaitIdle(std::chrono::milliseconds) { return true; }

void Tasks::JoinAll() { g_queued.clear(); }

int Tasks::Running() { return 0; }

long long Tasks::Started() { return g_started; }

bool Tasks::WaitStartedSince(long long, std::chrono::milliseconds) { return true; }

}  // namespace platform
