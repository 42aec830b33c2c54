#pragma once
/// Whole-file reads and crash-safe whole-file writes in the persistent data
/// folder. A write goes to a synced temporary beside its target and is then
/// renamed over it, and the folder is synced, so after a crash or power loss
/// the target holds either its old content or its new one, never a mix.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine::FileIO {

/// True when something (a file, a folder, a dangling link) is at `path`.
bool Exists(const std::string& path);

/// The whole file. On failure nothing, with the reason in `error` (it names
/// the path); `missing` (when given) tells a file that is not there from one
/// that cannot be read. Reading stops with an error past `limit` bytes.
std::optional<std::string> ReadFile(const std::string& path, std::string& error,
                                    bool* missing = nullptr,
                                    std::size_t limit = static_cast<std::size_t>(-1));

struct WriteOptions {
    /// Non-empty: the file that was at the target is kept under this path,
    /// moved only once the new content is safely on disk.
    std::string keepPreviousAs;
    /// Write only when nothing is at the target yet; of two writers racing for
    /// the same new file exactly one wins.
    bool onlyIfMissing = false;
};

enum class WriteResult {
    Written,
    /// `onlyIfMissing` and the target was already there: nothing changed.
    AlreadyThere,
    /// Nothing changed at the target; the reason is in `error`.
    Failed,
};

/// Writes `data` as the whole new content of `path` (see the top of this
/// file). A folder that cannot be synced afterwards is not a failure (the
/// content is written) but is said in `warning`.
WriteResult WriteFileAtomically(const std::string& path, std::string_view data,
                                const WriteOptions& options, std::string& error,
                                std::string* warning = nullptr);

/// Makes the renames inside `folder` durable. False when it cannot be opened or synced.
bool SyncFolder(const std::string& folder);

}  // namespace engine::FileIO
