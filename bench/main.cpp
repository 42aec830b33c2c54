#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>

#include "alloc_count.h"

// glibc's own entry points: defining malloc here puts every allocation of the
// process through the counter, whichever library asks.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* ptr, std::size_t size);
}

namespace {
std::uint64_t g_allocations = 0;
}

extern "C" void* malloc(std::size_t size) noexcept {
    ++g_allocations;
    return __libc_malloc(size);
}
extern "C" void* calloc(std::size_t count, std::size_t size) noexcept {
    ++g_allocations;
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* ptr, std::size_t size) noexcept {
    ++g_allocations;
    return __libc_realloc(ptr, size);
}

std::uint64_t bench::HeapAllocations() { return g_allocations; }

BENCHMARK_MAIN();
