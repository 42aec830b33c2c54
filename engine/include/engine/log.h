#pragma once
/// The engine's log: info, warning and error lines kept in memory so that tests
/// and scripts can read them back, optionally echoed to standard error.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

const char* ToString(LogLevel level);

class Log {
public:
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    /// Lines written since the previous call (the runner's `log` command).
    static std::vector<LogLine> TakeNew();
    /// A copy of every line kept since the last Reset (other threads may
    /// write while the caller reads it).
    static std::vector<LogLine> All();
    /// The kept lines' text in bytes; the oldest lines go once it passes the
    /// cap, so a long session's log stays small whatever its lines hold.
    static size_t KeptBytes();
    static constexpr size_t kMaxKeptBytes = 8u << 20;
    /// True when some kept line has exactly this text.
    static bool Contains(std::string_view text);

    /// Echo each line to standard error as it is written.
    static void SetEcho(bool echo);
    /// Echo error lines only (the desktop build: a player starting the game
    /// from a terminal sees what went wrong, e.g. a missing font).
    static void SetEchoErrors(bool echo);
    static void Reset();
};

}  // namespace engine
