/*
 * Gathers assets by folder name from several root directories and merges them into one list sorted
 * by name. Roots are tried in order, and the first asset with a given name hides later ones, so an
 * earlier root can override a later one. Each folder is read from disk once and then served from a
 * cache, until the root is changed or everything is unloaded.
 */
#include "engine/resources.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "engine/audio.h"
#include "engine/log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string g_root;
// Root + folder → what was loaded from there.
std::map<std::string, std::vector<std::shared_ptr<Asset>>> g_loaded;

// Reads the link Linux keeps to the running binary; an empty result makes Roots skip both
// executable-relative folders.
std::string ExecutableDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

bool IsDir(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A sound that fails to load is logged and becomes a plain named Asset, so its name still appears
// in the results.
std::shared_ptr<Asset> LoadFile(const fs::path& file) {
    std::string name = file.stem().string();
    if (Lower(file.extension().string()) == ".wav") {
        std::string error;
        if (auto clip = AudioClip::Load(file.string(), &error)) return clip;
        Log::Warning("Cannot read the sound " + error);
    }
    return std::make_shared<Asset>(name);
}

const std::vector<std::shared_ptr<Asset>>& LoadFolder(const fs::path& dir) {
    std::string key = dir.string();
    if (auto it = g_loaded.find(key); it != g_loaded.end()) return it->second;
    // The entry is made before reading, so an empty or unreadable folder is cached as empty too.
    std::vector<std::shared_ptr<Asset>>& out = g_loaded[key];
    std::error_code ec;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.is_regular_file(ec)) files.push_back(entry.path());
    // Directory order is unspecified; sorting makes it repeatable which of two files with the same
    // stem comes first.
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) out.push_back(LoadFile(f));
    return out;
}

}  // namespace

std::vector<std::string> Resources::Roots() {
    std::vector<std::string> candidates;
    if (!g_root.empty()) candidates.push_back(g_root);
    if (std::string exe = ExecutableDir(); !exe.empty()) {
        candidates.push_back(exe + "/assets");
        // For a binary in /opt/game/bin this adds /opt/game/assets, after /opt/game/bin/assets.
        candidates.push_back(fs::path(exe).parent_path().string() + "/assets");
    }
#ifdef PELLIX_ASSET_DIR
    candidates.push_back(PELLIX_ASSET_DIR);
#endif
    std::vector<std::string> roots;
    for (const std::string& c : candidates)
        if (IsDir(c) && std::find(roots.begin(), roots.end(), c) == roots.end()) roots.push_back(c);
    return roots;
}

std::vector<std::shared_ptr<Asset>> Resources::LoadAll(const std::string& folder) {
    std::vector<std::shared_ptr<Asset>> out;
    for (const std::string& root : Roots()) {
        fs::path dir = fs::path(root) / folder;
        if (!IsDir(dir)) continue;
        for (const auto& asset : LoadFolder(dir)) {
            bool shadowed = std::any_of(out.begin(), out.end(), [&](const auto& a) {
                return a->name() == asset->name();
            });
            if (!shadowed) out.push_back(asset);
        }
    }
    std::sort(out.begin(), out.end(),
              [](const auto& a, const auto& b) { return a->name() < b->name(); });
    return out;
}

void Resources::SetRoot(std::string dir) {
    g_root = std::move(dir);
    // Assets still held by callers survive, since only the cache's shared pointers are dropped.
    g_loaded.clear();
}

void Resources::UnloadAll() { g_loaded.clear(); }

}  // namespace engine
