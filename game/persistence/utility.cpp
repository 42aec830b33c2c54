/*
 * Asks the engine for the data folder and device id on demand and keeps the answers in
 * process-wide strings until `ClearCache`.
 */
#include "game/persistence/utility.h"

#include "engine/app_paths.h"

namespace pellix {
namespace {
// Empty means "not fetched yet".
std::string g_savePath;
std::string g_udid;
}  // namespace

std::string Utility::GetSavePath() {
    // The added slash keeps the cached text from being empty, so the folder is asked for once.
    if (g_savePath.empty()) g_savePath = engine::AppPaths::PersistentDataPath() + "/";
    return g_savePath;
}

std::string Utility::GetUDID() {
    if (g_udid.empty()) g_udid = engine::DeviceInfo::UniqueIdentifier();
    return g_udid;
}

void Utility::ClearCache() {
    g_savePath.clear();
    g_udid.clear();
}

}  // namespace pellix
