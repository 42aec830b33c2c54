#pragma once
// Every heap allocation the process makes (operator new, malloc, calloc and
// realloc, Box2D's and SDL's included) goes through counters in main.cpp, so
// a case can report how many it made while it was measured.
//
// With PELLIX_BENCH_ALLOC_STACKS=N in the environment, a case that traces
// its measured part also groups those allocations by call stack and prints
// its N busiest stacks to stderr: where the count comes from, not only how
// big it is. Tracing unwinds every allocation, so its times mean nothing.

#include <cstdint>

namespace bench {
std::uint64_t HeapAllocations();

/// True when PELLIX_BENCH_ALLOC_STACKS asks for stacks.
bool TracingStacks();
/// Starts (stops) grouping this process's allocations by stack; a no-op
/// unless TracingStacks().
void TraceAllocations(bool on);
/// Prints the busiest stacks traced since the last call under `title`, each
/// count divided by `per` (so "per shot" reads as such), and forgets them.
void PrintAllocationStacks(const char* title, double per, const char* unit);
}  // namespace bench
