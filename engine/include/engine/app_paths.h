#pragma once
/// Where the game keeps what must outlive a run (preferences, save files, the
/// device identifier), and what the game may learn about the device.

#include <string>

namespace engine {

class AppPaths {
public:
    /// Overrides the persistent data folder (the `--data-dir` option). An empty
    /// text goes back to the desktop default. The folder is made on next use.
    static void SetPersistentDataPath(std::string dir);

    /// The name of the product's own folder in the user's data folder, given
    /// by the application before anything is stored. Until it is, or when
    /// `name` is not one plain folder name (the error log says so), the
    /// default folder is named kUnnamedProduct.
    static void SetProductFolder(std::string name);
    static constexpr const char* kUnnamedProduct = "unnamed-product";

    /// The persistent data folder, without a trailing "/". Default on the
    /// desktop: $XDG_DATA_HOME/PRODUCT, else $HOME/.local/share/PRODUCT, for
    /// the product folder given to `SetProductFolder`.
    /// The folder (and its parents) is created on first use; when that fails the
    /// path is still returned, the reason goes to the error log once, and
    /// `PersistentDataPathUsable()` answers false.
    static std::string PersistentDataPath();

    /// False when the folder returned by `PersistentDataPath()` could not be made.
    static bool PersistentDataPathUsable();

    /// mkdir -p. True when `dir` exists as a folder afterwards; otherwise false
    /// with the reason in `error`.
    static bool MakeDirectories(const std::string& dir, std::string& error);
};

/// Device facts. Each value is fetched on first use and kept for the run; the
/// setters override it (tests, and a runner that wants a fixed device).
class DeviceInfo {
public:
    /// A random id of 32 lowercase hex digits, made once and kept in the file
    /// "device-id" of the persistent data folder, so it is the same on every run
    /// that uses that folder. When the file cannot be written the id still holds
    /// for this run and the reason goes to the error log.
    static std::string UniqueIdentifier();
    /// The id a run with the data folder `folder` uses (the override when one
    /// is set), made and kept there when the folder has none yet.
    static std::string UniqueIdentifierFor(const std::string& folder);
    /// "Desktop".
    static std::string Model();
    /// The kernel's name and release from uname, e.g. "Linux 6.1.0".
    static std::string OperatingSystem();
    /// Two-letter language code of the user's locale (LC_ALL, LC_MESSAGES, then
    /// LANG), e.g. "en" from "en_US.UTF-8"; "en" for the C/POSIX locale or none.
    static std::string Language();

    static void SetUniqueIdentifier(std::string id);
    static void SetModel(std::string model);
    static void SetOperatingSystem(std::string os);
    static void SetLanguage(std::string language);
    /// Drops every override and cached value; the next reads ask the device again.
    static void Reset();
};

}  // namespace engine
