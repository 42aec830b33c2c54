#pragma once
// Every heap allocation the process makes (operator new, malloc, calloc and
// realloc, Box2D's and SDL's included) goes through counters in main.cpp, so
// a case can report how many it made while it was measured.

#include <cstdint>

namespace bench {
std::uint64_t HeapAllocations();
}  // namespace bench
