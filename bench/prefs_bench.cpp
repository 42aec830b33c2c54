// One preference write on a store backed by its file, as the game makes them
// during play (a new best number, a rating asked for): its time, and the heap
// allocations it makes once the store is warm.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "alloc_count.h"
#include "engine/preferences.h"

namespace {

namespace fs = std::filesystem;

struct StoreDir {
    fs::path dir = fs::temp_directory_path() / ("pellix-bench-prefs-" + std::to_string(getpid()));
    StoreDir() { fs::remove_all(dir); }
    ~StoreDir() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

// `kind`: 0 an int, 1 a short string, 2 a string longer than fits in place.
void PrefsWrite(benchmark::State& state) {
    StoreDir where;
    engine::PreferenceStore store(where.dir.string());
    const std::string key = state.range(0) == 0 ? "highestNumberIndex" : "ratingShownAt";
    std::string text = state.range(0) == 1 ? "6389" : std::string(200, 'x');
    int k = 0;
    auto write = [&] {
        ++k;
        if (state.range(0) == 0) return store.SetInt(key, k);
        text[0] = static_cast<char>('a' + k % 26);
        return store.SetString(key, text);
    };
    for (int i = 0; i < 200; ++i) write();
    const std::uint64_t allocs = bench::HeapAllocations();
    bench::TraceAllocations(true);
    for (auto _ : state)
        if (!write()) return state.SkipWithError("the store refused a write");
    bench::TraceAllocations(false);
    const double n = static_cast<double>(state.iterations());
    state.counters["allocs_per_write"] = static_cast<double>(bench::HeapAllocations() - allocs) / n;
    bench::PrintAllocationStacks("Prefs/write", n, "write");
}

BENCHMARK(PrefsWrite)->Name("Prefs/write")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
