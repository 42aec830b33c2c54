// The readiness gate: one check for many callers, callbacks in call order on
// the worker that completes the check, and a failed check that runs nothing.

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "game/services/firebase_instance.h"
#include "platform/firebase.h"
#include "platform/setup.h"
#include "platform/tasks.h"

namespace pellix {
namespace {

using platform::firebase::DependencyStatus;
using platform::firebase::FirebaseApp;

// Callbacks may run on the platform's worker while the test thread reads the results, so both
// lists are written under the mutex. The gate's state is static and outlives a test, which is why
// it is reset before and after each one.
class GateTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::StartPlatform({});
        FirebaseInstance::Reset();
        engine::Log::Reset();
    }
    void TearDown() override {
        platform::StopPlatform();
        FirebaseInstance::Reset();
    }
    void Record(int n) {
        std::lock_guard lock(mutex);
        // Both lists grow under one lock, so threads[i] is the thread that ran callback ran[i].
        ran.push_back(n);
        threads.push_back(std::this_thread::get_id());
    }
    std::vector<int> Ran() {
        std::lock_guard lock(mutex);
        return ran;
    }
    // Looks only at log lines added since the last call, so a second call counts new errors alone:
    // 1 after the failed check, then 0 after the good one.
    static int ErrorLines() {
        int n = 0;
        for (const auto& l : engine::Log::TakeNew())
            if (l.level == engine::LogLevel::Error &&
                l.text == "Could not resolve all Firebase dependencies: UnavailableMissing")
                ++n;
        return n;
    }
    std::mutex mutex;
    std::vector<int> ran;
    std::vector<std::thread::id> threads;
};

TEST_F(GateTest, CallersBeforeTheCheckEndsShareOneCheckAndRunInOrderOnTheWorker) {
    // Holding the check keeps it pending across both calls. Otherwise the worker could finish in
    // between, and the second caller would be served at once instead of waiting.
    FirebaseApp::HoldChecks(true);
    FirebaseInstance::ChecAndTryInit([this] { Record(1); });
    FirebaseInstance::ChecAndTryInit([this] { Record(2); });
    EXPECT_TRUE(FirebaseInstance::IsInitializing());
    EXPECT_EQ(FirebaseInstance::Waiting(), 2);
    EXPECT_EQ(platform::Tasks::Running(), 1) << "one check for both callers";
    EXPECT_TRUE(Ran().empty());
    EXPECT_FALSE(FirebaseInstance::HasInstance());

    FirebaseApp::HoldChecks(false);
    ASSERT_TRUE(platform::Tasks::WaitIdle(std::chrono::seconds(5)));
    EXPECT_EQ(Ran(), (std::vector<int>{1, 2}));
    // Read without the lock, which works because the worker has gone idle by now.
    EXPECT_NE(threads[0], std::this_thread::get_id());
    EXPECT_TRUE(FirebaseInstance::HasInstance());
    EXPECT_FALSE(FirebaseInstance::IsInitializing());
    EXPECT_EQ(FirebaseInstance::Waiting(), 0);

    // Ready: served at once, on the caller's thread.
    FirebaseInstance::ChecAndTryInit([this] { Record(3); });
    EXPECT_EQ(Ran(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(threads[2], std::this_thread::get_id());
}

TEST_F(GateTest, AFailedCheckWritesItsErrorOnceRunsNothingAndTheNextCheckRunsWhatWaited) {
    FirebaseApp::SetDependencyStatus(DependencyStatus::UnavailableMissing);
    FirebaseInstance::ChecAndTryInit([this] { Record(1); });
    ASSERT_TRUE(platform::Tasks::WaitIdle(std::chrono::seconds(5)));
    EXPECT_TRUE(Ran().empty());
    EXPECT_EQ(ErrorLines(), 1);
    EXPECT_FALSE(FirebaseInstance::HasInstance());
    EXPECT_FALSE(FirebaseInstance::IsInitializing());

    FirebaseApp::SetDependencyStatus(DependencyStatus::Available);
    FirebaseInstance::ChecAndTryInit([this] { Record(2); });
    ASSERT_TRUE(platform::Tasks::WaitIdle(std::chrono::seconds(5)));
    // Callback 1 was not dropped when its check failed. It stayed in the list and runs ahead of
    // the newer one.
    EXPECT_EQ(Ran(), (std::vector<int>{1, 2})) << "the kept callback runs with the new one";
    EXPECT_EQ(ErrorLines(), 0);
}

// Many callers race the worker that empties the list: each callback runs once.
TEST_F(GateTest, CallersRacingTheCompletionAreNeitherLostNorRunTwice) {
    constexpr int kCallers = 200;
    std::atomic<int> count{0};
    // One counter per caller, atomic because a callback runs on the worker or on the calling
    // thread, depending on whether the check has ended.
    std::vector<std::atomic<int>> runs(kCallers);
    for (int i = 0; i < kCallers; ++i) {
        FirebaseInstance::ChecAndTryInit([&runs, &count, i] {
            runs[static_cast<size_t>(i)]++;
            count++;
        });
        // Yields ten times over the 200 calls, giving the worker chances to finish the check
        // partway through.
        if (i % 20 == 0) std::this_thread::yield();
    }
    ASSERT_TRUE(platform::Tasks::WaitIdle(std::chrono::seconds(5)));
    EXPECT_EQ(count.load(), kCallers);
    // The total alone could hide an error: one callback lost and another run twice still add up to
    // 200.
    for (const auto& r : runs) EXPECT_EQ(r.load(), 1);
}

}  // namespace
}  // namespace pellix
