#pragma once
/// The stand-ins' task system: work that a real SDK would finish on one of its
/// own threads runs here on a worker thread of its own. Every worker is kept
/// so that the process can wait for them before the game goes away.
///
/// Built without threads (PELLIX_THREADS=0, the browser), work is queued and
/// runs on the main thread when the main loop calls `LaunchHeld` between two
/// frames; nothing is ever running, so the waits return at once.

#include <chrono>
#include <functional>

namespace platform {

class Tasks {
public:
    /// Runs `work` on a new worker thread.
    static void Run(std::function<void()> work);
    /// Waits (wall clock) until no worker runs; false when `timeout` passed first.
    static bool WaitIdle(std::chrono::milliseconds timeout);
    /// Waits for every worker, including those started meanwhile, and joins
    /// them; work still held back is dropped.
    static void JoinAll();
    /// Workers running now.
    static int Running();
    /// While on, `Run` keeps the work until `LaunchHeld` starts it: a
    /// scripted run starts what a frame handed over once the frame is done,
    /// so that its output comes out the same every time. Off by default.
    static void HoldLaunches(bool hold);
    /// Starts the work kept while launches are held; the count started.
    static int LaunchHeld();
    /// Workers started so far in this process (a mark for `WaitStartedSince`).
    static long long Started();
    /// Waits (wall clock) until every worker started at or after the mark has
    /// ended; false when `timeout` passed first.
    static bool WaitStartedSince(long long mark, std::chrono::milliseconds timeout);
};

}  // namespace platform
