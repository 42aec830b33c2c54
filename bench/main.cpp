#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <iostream>

#include "alloc_count.h"
#include "game/audio_ui/audio_system.h"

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

// The frame cases play the game's sounds: a build without them would time a
// game that skips every effect, and the figures would look better than play.
int main(int argc, char** argv) {
    const std::vector<std::string> missing = pellix::AudioSystem::MissingSounds();
    if (!missing.empty()) {
        std::cerr << "pellix_bench: the game's sounds are missing (" << missing.size()
                  << ", first \"" << missing.front() << "\"); build the pellix_sounds target\n";
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
