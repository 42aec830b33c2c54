#pragma once
/// Memory for the small objects a game makes and drops by the hundred every
/// round (tween nodes and their callbacks, routine frames): a freed block is
/// kept for the next request of its size class instead of going back to the
/// heap, so after the first round nothing of the kind allocates. Blocks are
/// never returned; the pool holds at most what was alive at once. Thread safe.
/// Under the address sanitizer every request goes to the heap, so that reuse
/// cannot hide a use after free.

#include <cstddef>
#include <new>

namespace engine {

// False under the address sanitizer; tests that expect reuse ask it too.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kPoolReusesBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kPoolReusesBlocks = false;
#else
inline constexpr bool kPoolReusesBlocks = true;
#endif
#else
inline constexpr bool kPoolReusesBlocks = true;
#endif

void* PoolAllocate(std::size_t bytes);
/// `bytes` must be what the block was asked for with.
void PoolFree(void* block, std::size_t bytes) noexcept;

/// For `std::allocate_shared` and containers.
template <class T>
struct PoolAllocator {
    using value_type = T;
    PoolAllocator() = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}  // NOLINT: rebinding
    T* allocate(std::size_t n) { return static_cast<T*>(PoolAllocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { PoolFree(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const PoolAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace engine
