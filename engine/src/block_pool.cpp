/*
 * Recycles blocks of up to 1024 bytes through one free list per 16-byte size class, all behind one
 * mutex, and leaves larger ones to operator new and delete. Blocks carry no header, so the size
 * given on freeing must fall in the class used on allocating.
 */
#include "engine/block_pool.h"

#include <array>
#include <mutex>

namespace engine {

namespace {

constexpr std::size_t kGrain = 16;  // operator new's alignment
constexpr std::size_t kLargest = 1024;
constexpr std::size_t kClasses = kLargest / kGrain;

struct FreeBlock {
    FreeBlock* next;
};

struct Pool {
    std::mutex mutex;
    std::array<FreeBlock*, kClasses> heads{};
};

// Never destroyed: blocks come back from static destructors (the tween
// manager's) after any pool with a destructor would be gone.
Pool& ThePool() {
    static Pool* pool = new Pool;
    return *pool;
}

// 1 to 16 bytes give class 0, 17 gives 1 and 1024 gives 63, the last list; 0 is caught first
// because bytes - 1 would wrap.
std::size_t ClassOf(std::size_t bytes) { return bytes == 0 ? 0 : (bytes - 1) / kGrain; }

}  // namespace

void* PoolAllocate(std::size_t bytes) {
    if (!kPoolReusesBlocks || bytes > kLargest) return ::operator new(bytes);
    const std::size_t k = ClassOf(bytes);
    Pool& pool = ThePool();
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        if (FreeBlock* b = pool.heads[k]) {
            pool.heads[k] = b->next;
            return b;
        }
    }
    // Takes the whole class size, so the block can later serve any request of its class: 20 bytes
    // take 32.
    return ::operator new((k + 1) * kGrain);
}

void PoolFree(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    if (!kPoolReusesBlocks || bytes > kLargest) return ::operator delete(block);
    const std::size_t k = ClassOf(bytes);
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    auto* b = static_cast<FreeBlock*>(block);
    b->next = pool.heads[k];
    pool.heads[k] = b;
}

}  // namespace engine
