// The block pool is shared by every thread that makes tweens, routines or
// their callbacks: no block may reach two holders at once, and a block let
// go comes back for the next request of its size.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/block_pool.h"

namespace {

constexpr std::size_t kSizes[] = {8, 24, 64, 200, 1024};

TEST(BlockPoolTest, ABlockLetGoServesTheNextRequestOfItsSizeOnly) {
    if (!engine::kPoolReusesBlocks) GTEST_SKIP() << "the address sanitizer takes every request to the heap";
    void* a = engine::PoolAllocate(40);
    engine::PoolFree(a, 40);
    void* b = engine::PoolAllocate(48);  // same 16-byte class as 40
    EXPECT_EQ(a, b);
    void* c = engine::PoolAllocate(40);  // the class is empty again
    EXPECT_NE(b, c);
    void* big = engine::PoolAllocate(4096);  // past the pooled sizes: the heap's
    engine::PoolFree(big, 4096);
    engine::PoolFree(b, 48);
    engine::PoolFree(c, 40);
}

TEST(BlockPoolTest, ThreadsTakingAndGivingBlocksNeverShareOne) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 400;
    std::vector<int> broken(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &broken] {
            const auto mark = static_cast<unsigned char>(0x40 + t);
            std::vector<std::pair<void*, std::size_t>> held;
            for (int round = 0; round < kRounds; ++round) {
                for (std::size_t size : kSizes) {
                    void* p = engine::PoolAllocate(size);
                    std::memset(p, mark, size);
                    held.emplace_back(p, size);
                }
                // Give back half, keep the rest a while, so blocks cross
                // between threads through the shared lists.
                while (held.size() > 8) {
                    auto [p, size] = held.front();
                    held.erase(held.begin());
                    const auto* bytes = static_cast<const unsigned char*>(p);
                    for (std::size_t i = 0; i < size; ++i)
                        if (bytes[i] != mark) { ++broken[t]; break; }
                    engine::PoolFree(p, size);
                }
            }
            for (auto [p, size] : held) engine::PoolFree(p, size);
        });
    }
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(broken[t], 0) << "thread " << t << " found another's bytes";
}

}  // namespace
