/*
 * Checks the queue that brings actions from other threads to the one that drains it: Enqueue adds
 * an action, Drain runs them in order and returns how many it ran. The queue is reached through
 * static calls and outlives a test, so the fixture clears it before and after each one.
 */
#include "game/ads/main_thread_dispatcher.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace pellix::testing {
namespace {

class DispatcherTest : public ::testing::Test {
protected:
    void SetUp() override { MainThreadDispatcher::Clear(); }
    void TearDown() override { MainThreadDispatcher::Clear(); }
};

TEST_F(DispatcherTest, RunsInOrderAndAnActionQueuedWhileDrainingRunsInTheSameDrain) {
    std::vector<int> ran;
    MainThreadDispatcher::Enqueue([&] {
        ran.push_back(1);
        // Queued by the draining thread itself while 2 already waits, so it runs after 2 and
        // counts in the same drain.
        MainThreadDispatcher::Enqueue([&] { ran.push_back(3); });
    });
    MainThreadDispatcher::Enqueue([&] { ran.push_back(2); });
    EXPECT_EQ(MainThreadDispatcher::Drain(), 3);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(MainThreadDispatcher::Drain(), 0);
}

TEST_F(DispatcherTest, NoActionRunsUnderTheLock) {
    // An action that waits for another thread to queue would never finish if
    // the drain held the queue's lock while running it.
    bool queued = false;
    MainThreadDispatcher::Enqueue([&] {
        std::thread other([&] { MainThreadDispatcher::Enqueue([&] { queued = true; }); });
        // The join makes sure the other thread has finished queueing while this action still runs.
        other.join();
    });
    EXPECT_EQ(MainThreadDispatcher::Drain(), 1);
    EXPECT_FALSE(queued) << "queued from another thread during the drain: waits for the next one";
    EXPECT_EQ(MainThreadDispatcher::Drain(), 1);
    EXPECT_TRUE(queued);
}

TEST_F(DispatcherTest, EventsFromEightThreadsRunOnceEachInTheirThreadsOrder) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 12500;  // 10^5 in all
    // Only the queued actions write here, and they all run on the draining thread, so no lock is
    // needed.
    std::vector<std::vector<int>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &seen] {
            for (int i = 0; i < kPerThread; ++i)
                MainThreadDispatcher::Enqueue([t, i, &seen] { seen[static_cast<size_t>(t)].push_back(i); });
        });
    }
    // The main thread drains while they queue, as the frame loop would.
    int handled = 0;
    while (handled < kThreads * kPerThread) handled += MainThreadDispatcher::Drain();
    for (std::thread& th : threads) th.join();
    // handled has already reached 100000, so anything left here would have been queued twice.
    EXPECT_EQ(MainThreadDispatcher::Drain(), 0);
    EXPECT_EQ(handled, kThreads * kPerThread);
    for (int t = 0; t < kThreads; ++t) {
        const auto& s = seen[static_cast<size_t>(t)];
        ASSERT_EQ(s.size(), static_cast<size_t>(kPerThread)) << "thread " << t;
        for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(s[static_cast<size_t>(i)], i) << "thread " << t;
    }
}

}  // namespace
}  // namespace pellix::testing
