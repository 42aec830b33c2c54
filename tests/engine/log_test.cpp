#include "engine/log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace engine {
namespace {

// A long session saves its board again and again, and each save logs the
// whole board: the kept log must stay bounded in bytes, keep the newest
// lines, and leave `TakeNew` pointing at lines it has not handed out yet.
TEST(LogTest, KeptTextIsCappedInBytesAndKeepsTheNewest) {
    Log::Reset();
    const std::string board(1400, 'b');
    Log::Info("first");
    (void)Log::TakeNew();
    for (int i = 0; i < 20000; ++i) Log::Warning(board + std::to_string(i));
    EXPECT_LE(Log::KeptBytes(), Log::kMaxKeptBytes);
    std::vector<LogLine> all = Log::All();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().text, board + "19999");
    EXPECT_FALSE(Log::Contains("first"));
    std::vector<LogLine> fresh = Log::TakeNew();
    EXPECT_EQ(fresh.size(), all.size());
    EXPECT_TRUE(Log::TakeNew().empty());

    // One line beyond the cap is still kept, alone.
    Log::Error(std::string(Log::kMaxKeptBytes + 10, 'x'));
    ASSERT_EQ(Log::All().size(), 1u);
    Log::Reset();
    EXPECT_EQ(Log::KeptBytes(), 0u);
}

// Readers get their own copy while other threads go on writing (run under the
// thread or address sanitizer to see the difference).
TEST(LogTest, ReadingWhileAnotherThreadWrites) {
    Log::Reset();
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < 20000; ++i) Log::Info("line " + std::to_string(i));
        done = true;
    });
    size_t seen = 0;
    for (int i = 0; i < 200 && !done; ++i) {
        std::vector<LogLine> copy = Log::All();
        for (const LogLine& l : copy) seen += l.text.size() > 0;
    }
    writer.join();
    seen += Log::All().size();
    EXPECT_GT(seen, 0u);
    Log::Reset();
}

}  // namespace
}  // namespace engine
