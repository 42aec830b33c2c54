/*
 * Works out where the game's data lives and answers questions about the device, caching the
 * answers in file-level state behind one mutex. Public calls that touch this state take the lock
 * once and then use helpers that don't lock, because the mutex is not recursive. The device id
 * depends on the data folder: asking for it first resolves and creates the folder, then reads or
 * writes a small file inside. Changing the override or the product folder only drops the resolved
 * path, and the next query resolves it again.
 */
#include "engine/app_paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <random>

#include "engine/file_io.h"
#include "engine/log.h"

namespace engine {
namespace {

// Data-folder callers include ads callbacks that may arrive off the main thread.
std::mutex g_mutex;
// Empty means no override: the path is then built from the environment and the product folder.
std::string g_overridePath;
std::string g_productFolder = AppPaths::kUnnamedProduct;
std::optional<std::string> g_resolvedPath;
// Holds the outcome of the last folder creation, so it means something only while `g_resolvedPath`
// is set.
bool g_pathUsable = true;

std::optional<std::string> g_uniqueId;
// Left empty while an id is set, it marks that id as an override that fits every folder.
std::string g_uniqueIdFolder;  // the folder the cached id was read from
std::optional<std::string> g_model;
std::optional<std::string> g_os;
std::optional<std::string> g_language;

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// Reads `g_productFolder`, so the caller holds the lock. For a product "foo", XDG_DATA_HOME=/data
// gives "/data/foo", and HOME=/home/u alone gives "/home/u/.local/share/foo".
std::string DefaultDataPath() {
    // XDG says relative values are to be ignored.
    std::string xdg = Env("XDG_DATA_HOME");
    if (!xdg.empty() && xdg[0] == '/') return xdg + "/" + g_productFolder;
    std::string home = Env("HOME");
    if (!home.empty()) return home + "/.local/share/" + g_productFolder;
    Log::Warning("Neither XDG_DATA_HOME nor HOME is set; keeping game data in ./" + g_productFolder);
    return g_productFolder;
}

// Stops at one character so that the root "/" survives; "/a//" becomes "/a", and an empty string
// stays empty.
std::string StripTrailingSlashes(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

// The caller holds `g_mutex`. A failure is cached like a success: the path is still returned, the
// error is logged once, and creation is not tried again until a setter drops the path.
std::string ResolvePathLocked() {
    if (!g_resolvedPath) {
        std::string path = g_overridePath.empty() ? DefaultDataPath() : g_overridePath;
        std::string error;
        g_pathUsable = AppPaths::MakeDirectories(path, error);
        if (!g_pathUsable) Log::Error("Cannot create the data folder " + path + ": " + error);
        g_resolvedPath = path;
    }
    return *g_resolvedPath;
}

// Accepts just the form `NewDeviceId` produces, so 32 hex digits with a capital among them count
// as damaged.
bool IsDeviceId(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c)) ||
            std::isupper(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// Four draws of 32 bits give eight digits each, lowest four bits first: a draw of 0x12 adds
// "21000000".
std::string NewDeviceId() {
    // Not the game's seeded generator: drawing from it would change replays.
    std::random_device rd;
    static const char* kHex = "0123456789abcdef";
    std::string id;
    while (id.size() < 32) {
        std::uint32_t v = rd();
        for (int n = 0; n < 8; ++n) id += kHex[(v >> (n * 4)) & 0xf];
    }
    return id;
}

// Trailing whitespace goes because the id is stored with a newline, which would otherwise fail the
// 32-character check.
std::optional<std::string> ReadSmallFile(const std::string& path) {
    std::string error;
    // Not ours if it is large: an id file is tiny.
    std::optional<std::string> out = FileIO::ReadFile(path, error, nullptr, 4096);
    if (!out) return std::nullopt;
    while (!out->empty() && std::isspace(static_cast<unsigned char>(out->back()))) out->pop_back();
    return out;
}

// Hands back an id even when it can't be stored; an unsaved one is lost at exit, and the next run
// makes another.
std::string LoadOrCreateDeviceId(const std::string& folder, bool usable) {
    std::string path = folder + "/device-id";
    std::optional<std::string> existing = ReadSmallFile(path);
    if (existing && IsDeviceId(*existing)) return *existing;
    // A file that could not be read leaves this false, so the write below won't overwrite one that
    // appears in the meantime. A damaged file has to be overwritten, or its bad content would
    // stay.
    bool replace = existing.has_value();
    if (replace) Log::Warning("The device id in " + path + " is damaged; making a new one");
    std::string id = NewDeviceId();
    if (!usable) {
        Log::Error("Cannot keep the device id in " + path +
                   ": the data folder is missing; it holds for this run only");
        return id;
    }
    // The save files are scrambled with this id: it is written crash-safe, and
    // of two first runs at once the first to write wins and both use its id.
    std::string error;
    FileIO::WriteOptions how;
    how.onlyIfMissing = !replace;
    FileIO::WriteResult wrote = FileIO::WriteFileAtomically(path, id + "\n", how, error);
    if (wrote == FileIO::WriteResult::Failed) {
        Log::Error("Cannot write the device id to " + path + ": " + error +
                   "; it holds for this run only");
        return id;
    }
    // Another run stored its id between our read and our write. Taking that id keeps both runs in
    // agreement; if it can't be read back as valid, ours is used unsaved.
    if (wrote == FileIO::WriteResult::AlreadyThere) {
        std::optional<std::string> winner = ReadSmallFile(path);
        if (winner && IsDeviceId(*winner)) return *winner;
    }
    return id;
}

// Keeps the lower-cased language part: "pt_BR.UTF-8" gives "pt". "C.UTF-8" is cut to "c" and, like
// an empty locale, becomes "en".
std::string LanguageFromLocale(const std::string& locale) {
    std::string code;
    for (char c : locale) {
        if (c == '_' || c == '.' || c == '@' || c == '-') break;
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (code.empty() || code == "c" || code == "posix") return "en";
    return code;
}

}  // namespace

// The cached device id needs no clearing here, since `UniqueIdentifier` compares folders itself.
// An empty `dir` removes the override.
void AppPaths::SetPersistentDataPath(std::string dir) {
    std::lock_guard lock(g_mutex);
    g_overridePath = StripTrailingSlashes(std::move(dir));
    g_resolvedPath.reset();
    g_pathUsable = true;
}

// Has no effect on the resolved path while an override is set, because the override is used whole,
// without the product folder.
void AppPaths::SetProductFolder(std::string name) {
    // One plain folder name: the product's data must not land beside it.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
        Log::Error("'" + name + "' is not a folder name for the product's data; keeping " + kUnnamedProduct);
        name = kUnnamedProduct;
    }
    std::lock_guard lock(g_mutex);
    g_productFolder = std::move(name);
    g_resolvedPath.reset();
    g_pathUsable = true;
}

std::string AppPaths::PersistentDataPath() {
    std::lock_guard lock(g_mutex);
    return ResolvePathLocked();
}

// Resolves first, since the flag says nothing until creating the folder has been tried.
bool AppPaths::PersistentDataPathUsable() {
    std::lock_guard lock(g_mutex);
    ResolvePathLocked();
    return g_pathUsable;
}

// For "/a/b" this makes "/a", then "/a/b". Starting at 1 skips the empty prefix before a leading
// slash, and running up to `dir.size()` includes the full path. Folders made before a failure are
// left in place.
bool AppPaths::MakeDirectories(const std::string& dir, std::string& error) {
    if (dir.empty()) {
        error = "empty folder name";
        return false;
    }
    // Walk the prefixes so that each missing parent is made in turn.
    for (size_t pos = 1; pos <= dir.size(); ++pos) {
        if (pos != dir.size() && dir[pos] != '/') continue;
        std::string prefix = dir.substr(0, pos);
        if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) {
            error = prefix + ": " + std::strerror(errno);
            return false;
        }
    }
    // EEXIST was accepted above and also covers a plain file of that name, so the final path is
    // checked here. `stat` follows links, so a link to a folder passes.
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        error = "it exists and is not a folder";
        return false;
    }
    return true;
}

std::string DeviceInfo::UniqueIdentifier() {
    std::lock_guard lock(g_mutex);
    std::string folder = ResolvePathLocked();
    // A runner that switches data folders gets that folder's id.
    if (!g_uniqueId || (g_uniqueIdFolder != folder && !g_uniqueIdFolder.empty())) {
        g_uniqueId = LoadOrCreateDeviceId(folder, g_pathUsable);
        g_uniqueIdFolder = folder;
    }
    return *g_uniqueId;
}

// Leaves the cache alone, so asking about another folder doesn't change this run's own id. An
// override wins over any folder; a folder that isn't the cached one has its file read, or created,
// on each call.
std::string DeviceInfo::UniqueIdentifierFor(const std::string& folder) {
    std::lock_guard lock(g_mutex);
    if (g_uniqueId && g_uniqueIdFolder.empty()) return *g_uniqueId;
    if (g_uniqueId && g_uniqueIdFolder == folder) return *g_uniqueId;
    return LoadOrCreateDeviceId(folder, true);
}

std::string DeviceInfo::Model() {
    std::lock_guard lock(g_mutex);
    if (!g_model) g_model = "Desktop";
    return *g_model;
}

std::string DeviceInfo::OperatingSystem() {
    std::lock_guard lock(g_mutex);
    if (!g_os) {
        struct utsname u {};
        if (::uname(&u) == 0)
            g_os = std::string(u.sysname) + " " + u.release;
        else
            g_os = "Unknown";
    }
    return *g_os;
}

std::string DeviceInfo::Language() {
    std::lock_guard lock(g_mutex);
    if (!g_language) {
        std::string locale;
        // The order is the precedence: the first non-empty variable decides, and later ones are
        // not consulted.
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            locale = Env(name);
            if (!locale.empty()) break;
        }
        g_language = LanguageFromLocale(locale);
    }
    return *g_language;
}

// The id is taken as given, without the format check applied to ids read from files.
void DeviceInfo::SetUniqueIdentifier(std::string id) {
    std::lock_guard lock(g_mutex);
    g_uniqueId = std::move(id);
    g_uniqueIdFolder.clear();  // an override holds whatever the folder
}

void DeviceInfo::SetModel(std::string model) {
    std::lock_guard lock(g_mutex);
    g_model = std::move(model);
}

void DeviceInfo::SetOperatingSystem(std::string os) {
    std::lock_guard lock(g_mutex);
    g_os = std::move(os);
}

void DeviceInfo::SetLanguage(std::string language) {
    std::lock_guard lock(g_mutex);
    g_language = std::move(language);
}

// Forgets overrides and detected values alike; the data path settings stay, so the next id query
// reads the current folder's file.
void DeviceInfo::Reset() {
    std::lock_guard lock(g_mutex);
    g_uniqueId.reset();
    g_uniqueIdFolder.clear();
    g_model.reset();
    g_os.reset();
    g_language.reset();
}

}  // namespace engine
