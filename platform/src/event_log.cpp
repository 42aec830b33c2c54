/*
 * Appends events to a file in the persistent data folder, one JSON object per line, and reads the
 * newest ones back. The first append opens the file and cuts a last line that lacks its newline;
 * the descriptor then stays open until Close. One mutex guards the descriptor and the path, so
 * appending, reading and closing take turns between threads. A failed open or write is logged as a
 * warning and the event is dropped, without a result for the caller.
 */
#include "platform/event_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>

#include "engine/app_paths.h"
#include "engine/json_read.h"
#include "engine/log.h"
#include "engine/wall_clock.h"

namespace platform {
namespace {
std::mutex g_mutex;
int g_fd = -1;
std::string g_path;

std::string IsoNow() {
    auto now = engine::WallClock::Now();
    std::time_t secs = std::chrono::system_clock::to_time_t(now);
    // For a time before 1970 the remainder can be negative; it is printed as 0 below.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms < 0 ? 0 : ms));
    return buf;
}

/// Cuts a torn last line (no closing newline) so that the next append starts clean.
void CutTornTail(int fd) {
    struct stat st{};
    if (fstat(fd, &st) != 0 || st.st_size == 0) return;
    off_t end = st.st_size;
    char c = 0;
    if (pread(fd, &c, 1, end - 1) != 1) return;  // cannot tell: leave the file alone
    if (c == '\n') return;
    off_t keep = 0;
    char buf[4096];
    // Searches backwards in blocks: a file of 10000 bytes is read at 5904, then 1808, then 0,
    // until a newline turns up.
    for (off_t pos = end; pos > 0 && keep == 0;) {
        off_t from = pos > static_cast<off_t>(sizeof buf) ? pos - static_cast<off_t>(sizeof buf) : 0;
        ssize_t n = pread(fd, buf, static_cast<size_t>(pos - from), from);
        if (n <= 0) break;
        for (ssize_t i = n - 1; i >= 0; --i)
            if (buf[i] == '\n') {
                // The newline itself stays: for "ab\ncd" it sits at offset 2, so 3 bytes are kept.
                keep = from + i + 1;
                break;
            }
        pos = from;
    }
    if (ftruncate(fd, keep) != 0)
        engine::Log::Warning(std::string("events: cannot cut a torn line: ") + std::strerror(errno));
}

// The caller must hold g_mutex, since this sets g_fd and g_path.
bool OpenLocked() {
    if (g_fd >= 0) return true;
    g_path = EventLog::Path();
    g_fd = ::open(g_path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (g_fd < 0) {
        engine::Log::Warning("events: cannot open " + g_path + ": " + std::strerror(errno));
        return false;
    }
    CutTornTail(g_fd);
    return true;
}
}  // namespace

std::string EventLog::Path() { return engine::AppPaths::PersistentDataPath() + "/" + kFileName; }

void EventLog::Append(const std::string& sink, const std::string& name, const nlohmann::json& params) {
    nlohmann::ordered_json line;
    line["sink"] = sink;
    line["name"] = name;
    // Null parameters are stored as {}, so that "params" is not null in the file.
    line["params"] = params.is_null() ? nlohmann::json::object() : params;
    line["time"] = IsoNow();
    // Without indentation, and with line breaks inside strings escaped, one event stays on one
    // line. Invalid UTF-8 is replaced instead of making dump throw.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::lock_guard lock(g_mutex);
    if (!OpenLocked()) return;
    struct stat st{};
    // The length to go back to if the write fails halfway; -1 means it is unknown and nothing is
    // cut.
    off_t before = fstat(g_fd, &st) == 0 ? st.st_size : -1;
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(g_fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            engine::Log::Warning("events: cannot write " + g_path + ": " + std::strerror(errno));
            // Never leave half a line behind.
            if (done > 0 && before >= 0 && ftruncate(g_fd, before) != 0) CutTornTail(g_fd);
            return;
        }
        done += static_cast<size_t>(n);
    }
}

std::vector<nlohmann::json> EventLog::Last(size_t count) {
    std::vector<nlohmann::json> all;
    {
        std::lock_guard lock(g_mutex);
        std::ifstream in(g_fd >= 0 ? g_path : Path());
        for (std::string l; std::getline(in, l);) {
            std::string why;
            // Lines that do not parse are left out of the result; a warning is logged just for
            // those nested too deeply.
            if (auto j = engine::json::Parse(l, why))
                all.push_back(std::move(*j));
            else if (engine::json::NestsDeeperThan(l))
                engine::Log::Warning("events: skipping a line of " + (g_fd >= 0 ? g_path : Path()) +
                                     " that is " + why);
        }
    }
    // The newest entries are at the end: with 5 lines and a count of 2, the first 3 go.
    if (all.size() > count) all.erase(all.begin(), all.end() - static_cast<long>(count));
    return all;
}

void EventLog::Close() {
    std::lock_guard lock(g_mutex);
    if (g_fd >= 0) ::close(g_fd);
    // Marks the file as closed, so a later Append opens it again.
    g_fd = -1;
}

}  // namespace platform
