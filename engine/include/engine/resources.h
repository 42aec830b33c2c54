#pragma once
/// Assets the game loads by folder and name from its resource roots, as
/// common engines' resource folders work: "Sounds/" means every file in a
/// folder named Sounds under a root. A WAV file loads as an `AudioClip`; any
/// other file loads as a plain `Asset` that only has a name.
///
/// Roots, searched in this order: the root set with `SetRoot` (tests,
/// relocated installs), then `assets` beside the executable, `assets` in the
/// executable's parent folder (where the build generates its assets), and the
/// source tree's `assets` folder. Where two roots hold a file of the same
/// name, the earlier root wins.

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// Anything loaded from a resource folder: known by its file name without
/// the extension. Shared: whoever holds one keeps it alive.
class Asset {
public:
    explicit Asset(std::string name) : name_(std::move(name)) {}
    virtual ~Asset() = default;
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

class Resources {
public:
    /// Every asset in `folder` (a relative path such as "Sounds/"), sorted by
    /// name. Loaded once per root and folder and kept for the run. A file that
    /// cannot be decoded is logged as a warning and comes back as a plain
    /// `Asset`. A missing folder gives nothing.
    static std::vector<std::shared_ptr<Asset>> LoadAll(const std::string& folder);

    /// Puts `dir` in front of the default roots; empty: the defaults alone.
    /// Drops what was loaded, so the next `LoadAll` reads the files again.
    static void SetRoot(std::string dir);
    /// The roots that exist, in search order.
    static std::vector<std::string> Roots();
    /// Forgets every loaded asset (the holders keep theirs).
    static void UnloadAll();
};

}  // namespace engine
