#include "engine/log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace engine {
namespace {
// Ads and service callbacks may log from worker threads.
std::mutex g_logMutex;
std::vector<LogLine> g_lines;
size_t g_taken = 0;
bool g_echo = false;
bool g_echoErrors = false;
size_t g_bytes = 0;
// Keeps a long bot run from growing the log without bound, counted both in
// lines (many short ones) and in bytes (every board save logs the board).
constexpr size_t kMaxLines = 200000;

// What one kept line costs: its text plus the line's own bookkeeping.
size_t Cost(const LogLine& l) { return l.text.size() + sizeof(LogLine); }

void DropOldest(size_t count) {
    count = std::min(count, g_lines.size());
    for (size_t i = 0; i < count; ++i) g_bytes -= Cost(g_lines[i]);
    g_lines.erase(g_lines.begin(), g_lines.begin() + static_cast<long>(count));
    g_taken = g_taken > count ? g_taken - count : 0;
}
}  // namespace

const char* ToString(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

void Log::Write(LogLevel level, std::string_view text) {
    std::lock_guard lock(g_logMutex);
    if (g_lines.size() >= kMaxLines) DropOldest(kMaxLines / 2);
    g_lines.push_back({level, std::string(text)});
    g_bytes += Cost(g_lines.back());
    if (g_bytes > Log::kMaxKeptBytes) {
        // Drop down to half the cap at once, so trimming stays rare; a single
        // line larger than the cap is kept alone rather than lost.
        size_t n = 0, freed = 0;
        while (n + 1 < g_lines.size() && g_bytes - freed > Log::kMaxKeptBytes / 2)
            freed += Cost(g_lines[n++]);
        DropOldest(n);
    }
    if (g_echo || (g_echoErrors && level == LogLevel::Error))
        std::fprintf(stderr, "[%s] %.*s\n", ToString(level), static_cast<int>(text.size()), text.data());
}

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

std::vector<LogLine> Log::TakeNew() {
    std::lock_guard lock(g_logMutex);
    std::vector<LogLine> out(g_lines.begin() + static_cast<long>(g_taken), g_lines.end());
    g_taken = g_lines.size();
    return out;
}

std::vector<LogLine> Log::All() {
    std::lock_guard lock(g_logMutex);
    return g_lines;
}

size_t Log::KeptBytes() {
    std::lock_guard lock(g_logMutex);
    return g_bytes;
}

bool Log::Contains(std::string_view text) {
    std::lock_guard lock(g_logMutex);
    for (const auto& l : g_lines)
        if (l.text == text) return true;
    return false;
}

void Log::SetEcho(bool echo) {
    std::lock_guard lock(g_logMutex);
    g_echo = echo;
}
void Log::SetEchoErrors(bool echo) {
    std::lock_guard lock(g_logMutex);
    g_echoErrors = echo;
}

void Log::Reset() {
    std::lock_guard lock(g_logMutex);
    g_lines.clear();
    g_taken = 0;
    g_bytes = 0;
}

}  // namespace engine
