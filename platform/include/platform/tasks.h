#pragma once
/// The stand-ins' task system: work that a real SDK would finish on one of its
/// own threads runs here on a worker thread of its own. Every worker is kept
/// so that the process can wait for them before the game goes away.

#include <chrono>
#include <functional>

namespace platform {

class Tasks {
public:
    /// Runs `work` on a new worker thread.
    static void Run(std::function<void()> work);
    /// Waits (wall clock) until no worker runs; false when `timeout` passed first.
    static bool WaitIdle(std::chrono::milliseconds timeout);
    /// Waits for every worker, including those started meanwhile, and joins them.
    static void JoinAll();
    /// Workers running now.
    static int Running();
    /// Workers started so far in this process (a mark for `WaitStartedSince`).
    static long long Started();
    /// Waits (wall clock) until every worker started at or after the mark has
    /// ended; false when `timeout` passed first.
    static bool WaitStartedSince(long long mark, std::chrono::milliseconds timeout);
};

}  // namespace platform
