/*
 * Reads whole files up to a size limit, and writes them by way of a temporary next to the target.
 * The data is written and synced under the temporary name first, then linked or renamed to the
 * final path, and last the folder is synced so that the new name is on disk too. The temporary
 * shares the target's folder because link() and rename() do not work across file systems. Failures
 * come back with a text made from errno.
 */
#include "engine/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine::FileIO {
namespace {

std::string Errno() { return std::strerror(errno); }

// Keeps the slash, so "/a" gives the root "/" and not an empty name; a bare file name gives the
// current folder.
std::string FolderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

// write() may take only part of the data, so this goes on from where it stopped and retries after
// a signal. A write of zero bytes sets EIO, as it would otherwise fail without a reason in errno.
bool WriteWhole(int fd, std::string_view data) {
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

// lstat() does not follow links, so a symbolic link counts as existing even when its target is
// gone. Any lstat() error reads as not there.
bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::optional<std::string> ReadFile(const std::string& path, std::string& error, bool* missing,
                                    std::size_t limit) {
    if (missing) *missing = false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (missing) *missing = errno == ENOENT;
        error = path + ": " + Errno();
        return std::nullopt;
    }
    std::string out;
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = path + ": " + Errno();
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
        // Checked after each chunk, so an oversized file is given up at most 8192 bytes past the
        // limit; one of exactly the limit still passes.
        if (out.size() > limit) {
            error = path + ": larger than " + std::to_string(limit) + " bytes";
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
    return out;
}

WriteResult WriteFileAtomically(const std::string& path, std::string_view data,
                                const WriteOptions& options, std::string& error,
                                std::string* warning) {
    // The process id keeps two writers of one file off each other's temporary.
    const std::string temp = path + ".tmp-" + std::to_string(::getpid());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot write " + temp + ": " + Errno();
        return WriteResult::Failed;
    }
    // The sync must come before the rename or link below, or a crash could leave the final name on
    // incomplete content.
    bool written = WriteWhole(fd, data) && ::fsync(fd) == 0;
    // Taken before close(), which may overwrite errno.
    std::string why = written ? "" : Errno();
    // close() can be the first to report a failed write, so it counts as one; an earlier failure
    // keeps its own reason.
    if (::close(fd) != 0 && written) {
        written = false;
        why = Errno();
    }
    if (!written) {
        error = "cannot write " + temp + ": " + why;
        ::unlink(temp.c_str());
        return WriteResult::Failed;
    }

    WriteResult result = WriteResult::Written;
    if (options.onlyIfMissing) {
        // link() never replaces: the first of two racing writers wins.
        if (::link(temp.c_str(), path.c_str()) != 0) {
            if (errno == EEXIST) {
                result = WriteResult::AlreadyThere;
            } else if (errno == EMLINK || errno == EPERM || errno == ENOSYS || errno == EOPNOTSUPP) {
                // A file system without hard links (the browser's, FAT): a
                // file already there still wins, else the new one moves in.
                if (Exists(path))
                    result = WriteResult::AlreadyThere;
                else if (::rename(temp.c_str(), path.c_str()) != 0) {
                    error = "cannot create " + path + ": " + Errno();
                    result = WriteResult::Failed;
                }
            } else {
                error = "cannot create " + path + ": " + Errno();
                result = WriteResult::Failed;
            }
        }
        ::unlink(temp.c_str());
    } else {
        // Only now that the new content is safe does the old file move.
        if (!options.keepPreviousAs.empty() && Exists(path) &&
            ::rename(path.c_str(), options.keepPreviousAs.c_str()) != 0) {
            error = "cannot keep " + path + " as " + options.keepPreviousAs + ": " + Errno();
            ::unlink(temp.c_str());
            return WriteResult::Failed;
        }
        if (::rename(temp.c_str(), path.c_str()) != 0) {
            error = "cannot move " + temp + " to " + path + ": " + Errno();
            ::unlink(temp.c_str());
            return WriteResult::Failed;
        }
    }
    // By now the content stands under its final name, so a folder that cannot be synced is only a
    // warning and the result stays as it is.
    if (result != WriteResult::Failed && !SyncFolder(FolderOf(path)) && warning)
        *warning = "cannot sync the folder of " + path + ": " + Errno();
    return result;
}

bool SyncFolder(const std::string& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace engine::FileIO
