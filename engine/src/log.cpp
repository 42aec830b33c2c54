#include "engine/log.h"

#include <cstdio>
#include <mutex>

namespace engine {
namespace {
// Ads and service callbacks may log from worker threads.
std::mutex g_mutex;
std::vector<LogLine> g_lines;
size_t g_taken = 0;
bool g_echo = false;
bool g_echoErrors = false;
// Keeps a long bot run from growing the log without bound.
constexpr size_t kMaxLines = 200000;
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
    std::lock_guard lock(g_mutex);
    if (g_lines.size() >= kMaxLines) {
        size_t drop = kMaxLines / 2;
        g_lines.erase(g_lines.begin(), g_lines.begin() + static_cast<long>(drop));
        g_taken = g_taken > drop ? g_taken - drop : 0;
    }
    g_lines.push_back({level, std::string(text)});
    if (g_echo || (g_echoErrors && level == LogLevel::Error))
        std::fprintf(stderr, "[%s] %.*s\n", ToString(level), static_cast<int>(text.size()), text.data());
}

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

std::vector<LogLine> Log::TakeNew() {
    std::lock_guard lock(g_mutex);
    std::vector<LogLine> out(g_lines.begin() + static_cast<long>(g_taken), g_lines.end());
    g_taken = g_lines.size();
    return out;
}

const std::vector<LogLine>& Log::All() { return g_lines; }

bool Log::Contains(std::string_view text) {
    std::lock_guard lock(g_mutex);
    for (const auto& l : g_lines)
        if (l.text == text) return true;
    return false;
}

void Log::SetEcho(bool echo) { g_echo = echo; }
void Log::SetEchoErrors(bool echo) { g_echoErrors = echo; }

void Log::Reset() {
    std::lock_guard lock(g_mutex);
    g_lines.clear();
    g_taken = 0;
}

}  // namespace engine
