/*
 * Replaces malloc, calloc and realloc for the whole process, counts the calls and, when asked,
 * groups them by call stack. Each hook raises the counter, calls Record and forwards to glibc.
 * While tracing is on, Record hashes the caller's stack into a fixed table; PrintAllocationStacks
 * pauses tracing, sorts the table, turns addresses into names and empties it. The environment
 * variable read by StacksWanted switches all the stack work on.
 */
#include "alloc_count.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// glibc's own entry points: defining malloc here puts every allocation of the
// process through the counter, whichever library asks.
extern "C" {
// The hooks must forward to these names: calling malloc from inside the replacement would call
// itself. free needs no replacement, as the memory still comes from glibc.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* ptr, std::size_t size);
}

namespace {

// Counts calls, not bytes or live blocks. Nothing resets it, so a measurement is the difference
// between two readings.
std::uint64_t g_allocations = 0;

// ---- stacks ------------------------------------------------------------------
// Kept in fixed static storage: recording an allocation must not allocate.

constexpr int kDepth = 40;
constexpr std::size_t kSlots = 4096;  // distinct stacks; more are counted as lost

// A hash of 0 marks a free slot, and only the first `depth` entries of `pcs` are meaningful.
struct Stack {
    std::uint64_t hash = 0;
    std::uint64_t count = 0;
    int depth = 0;
    void* pcs[kDepth];
};

Stack g_stacks[kSlots];
std::uint64_t g_lost = 0;
std::atomic<bool> g_tracing{false};
std::atomic_flag g_lock = ATOMIC_FLAG_INIT;
thread_local bool t_inside = false;

// Read once and then kept. An unset, non-numeric or negative value gives 0, which means no stacks.
int StacksWanted() {
    static const int n = [] {
        const char* v = std::getenv("PELLIX_BENCH_ALLOC_STACKS");
        return v ? std::max(0, std::atoi(v)) : 0;
    }();
    return n;
}

void Record() {
    // `t_inside` stops recursion: unwinding may itself allocate, which would come back here
    // through the hook. Being per thread, it does not silence other threads.
    if (!g_tracing.load(std::memory_order_relaxed) || t_inside) return;
    t_inside = true;
    // Two spare entries make up for the two frames dropped: up to 42 are captured and 40 kept. The
    // skip of two relies on the hooks calling Record directly.
    void* pcs[kDepth + 2];
    const int n = backtrace(pcs, kDepth + 2) - 2;  // less Record and the hook
    if (n > 0) {
        std::uint64_t h = 1469598103934665603ull;
        for (int i = 0; i < n; ++i) h = (h ^ reinterpret_cast<std::uintptr_t>(pcs[i + 2])) * 1099511628211ull;
        // Keeps a real hash from being 0, the mark of a free slot.
        h |= 1;
        while (g_lock.test_and_set(std::memory_order_acquire)) {
        }
        // Probes linearly and wraps, so after slot 4095 comes slot 0. `tries` reaches kSlots only
        // once every slot has been seen and holds another stack; a stack already in the table is
        // still counted when it is full.
        std::size_t k = h % kSlots, tries = 0;
        while (g_stacks[k].hash != 0 && g_stacks[k].hash != h && ++tries < kSlots) k = (k + 1) % kSlots;
        if (tries == kSlots) {
            ++g_lost;
        } else {
            Stack& s = g_stacks[k];
            if (s.hash == 0) {
                s.hash = h;
                s.depth = n;
                std::memcpy(s.pcs, pcs + 2, sizeof(void*) * static_cast<std::size_t>(n));
            }
            ++s.count;
        }
        g_lock.clear(std::memory_order_release);
    }
    t_inside = false;
}

// "function at file:line" for each return address, through addr2line; runs
// of addresses in one module go to one call.
std::vector<std::string> Symbolize(void* const* pcs, int n) {
    std::vector<std::string> out;
    int i = 0;
    while (i < n) {
        Dl_info info{};
        if (!dladdr(pcs[i], &info) || !info.dli_fname) {
            out.push_back("??");
            ++i;
            continue;
        }
        const std::string module = info.dli_fname;
        // With -p each address gives one line, which lets the loop below match lines to addresses
        // by position.
        std::string cmd = "addr2line -C -f -p -e '" + module + "'";
        int j = i;
        // Extends the run while the module stays the same: addresses in modules A, A, B, A take
        // three calls.
        for (; j < n; ++j) {
            Dl_info other{};
            if (!dladdr(pcs[j], &other) || !other.dli_fname || module != other.dli_fname) break;
            // A return address points past its call.
            const auto offset = reinterpret_cast<std::uintptr_t>(pcs[j]) - reinterpret_cast<std::uintptr_t>(other.dli_fbase) - 1;
            char hex[32];
            std::snprintf(hex, sizeof hex, " 0x%zx", static_cast<std::size_t>(offset));
            cmd += hex;
        }
        std::vector<std::string> lines;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            char line[4096];
            while (std::fgets(line, sizeof line, p)) {
                std::string l = line;
                while (!l.empty() && l.back() == '\n') l.pop_back();
                lines.push_back(l);
            }
            pclose(p);
        }
        for (int k = i; k < j; ++k) {
            std::string l = static_cast<std::size_t>(k - i) < lines.size() ? lines[static_cast<std::size_t>(k - i)] : "";
            if (l.rfind("??", 0) == 0) {
                Dl_info sym{};
                l = (dladdr(pcs[k], &sym) && sym.dli_sname ? std::string(sym.dli_sname) : std::string("??")) + " in " +
                    module.substr(module.find_last_of('/') + 1);
            }
            out.push_back(l);
        }
        i = j;
    }
    return out;
}

}  // namespace

extern "C" void* malloc(std::size_t size) noexcept {
    ++g_allocations;
    Record();
    return __libc_malloc(size);
}
extern "C" void* calloc(std::size_t count, std::size_t size) noexcept {
    ++g_allocations;
    Record();
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* ptr, std::size_t size) noexcept {
    ++g_allocations;
    Record();
    return __libc_realloc(ptr, size);
}

std::uint64_t bench::HeapAllocations() { return g_allocations; }

bool bench::TracingStacks() { return StacksWanted() > 0; }

void bench::TraceAllocations(bool on) {
    if (!TracingStacks()) return;
    if (on) {
        // The unwinder loads itself on first use; let it do so untraced.
        void* warm[2];
        backtrace(warm, 2);
    }
    g_tracing.store(on, std::memory_order_relaxed);
}

void bench::PrintAllocationStacks(const char* title, double per, const char* unit) {
    if (!TracingStacks()) return;
    // Tracing pauses because the vectors, strings and popen below allocate too and would change
    // the table while it is read.
    const bool was = g_tracing.exchange(false);
    std::vector<const Stack*> used;
    std::uint64_t total = 0;
    for (const Stack& s : g_stacks)
        if (s.hash) {
            used.push_back(&s);
            total += s.count;
        }
    std::sort(used.begin(), used.end(), [](const Stack* a, const Stack* b) { return a->count > b->count; });
    // Keeps a zero `per` from dividing by zero. With 300 allocations and a `per` of 100 the title
    // line reads 3.00.
    per = std::max(per, 1e-9);
    std::fprintf(stderr, "\n== allocations by stack: %s: %.2f per %s (%zu stacks, %llu lost)\n", title,
                 static_cast<double>(total) / per, unit, used.size(), static_cast<unsigned long long>(g_lost));
    const std::size_t shown = std::min(used.size(), static_cast<std::size_t>(StacksWanted()));
    for (std::size_t i = 0; i < shown; ++i) {
        const Stack& s = *used[i];
        std::fprintf(stderr, "-- %.3f per %s (%llu)\n", static_cast<double>(s.count) / per, unit,
                     static_cast<unsigned long long>(s.count));
        for (const std::string& l : Symbolize(s.pcs, s.depth)) {
            // Below the case itself lies the benchmark library's own frames.
            if (l.rfind("benchmark::", 0) == 0) break;
            std::fprintf(stderr, "     %s\n", l.c_str());
        }
    }
    // Cleared only after printing, since `used` points into this table.
    for (Stack& s : g_stacks) s = Stack{};
    g_lost = 0;
    g_tracing.store(was);
}
