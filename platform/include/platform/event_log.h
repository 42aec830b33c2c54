#pragma once
/// The local record of analytics: one JSON object a line in "events.jsonl" of
/// the persistent data folder, `{"sink", "name", "params", "time"}`, appended
/// in the order events are logged. Each line goes out in one write, so a
/// process killed at any moment leaves whole lines; a torn tail left by a
/// full disk or a power cut is cut off before the next line is added.
///
/// Any thread.

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace platform {

class EventLog {
public:
    static constexpr const char* kFileName = "events.jsonl";

    /// Appends one event. `time` is UTC, ISO 8601 with milliseconds.
    static void Append(const std::string& sink, const std::string& name, const nlohmann::json& params);
    /// The last `count` events of the file, oldest first (unreadable lines skipped).
    static std::vector<nlohmann::json> Last(size_t count);
    /// The file's path (in the current persistent data folder).
    static std::string Path();
    /// Closes the file; the next event opens the file of the data folder then current.
    static void Close();
};

}  // namespace platform
