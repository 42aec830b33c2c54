/*
 * Puts the application id into the store path and opens the resulting address, with one stored
 * integer marking that the player was sent there to rate.
 */
#include "game/core/store_page.h"

#include "engine/application.h"
#include "engine/preferences.h"
#include "game/core/build_config.h"

namespace pellix {

std::string StorePage::Url() {
    std::string path = kPath;
    const std::string id = BuildConfig::kApplicationId;
    // The search resumes past the inserted id, so an id that itself contained "{0}" could not keep
    // the loop running.
    for (size_t at = path.find("{0}"); at != std::string::npos; at = path.find("{0}", at + id.size()))
        path.replace(at, 3, id);
    return std::string(BuildConfig::kStoreHost) + path;
}

void StorePage::Open() { engine::Application::OpenURL(Url()); }

bool StorePage::IsRated() { return engine::Preferences::GetInt(kRateKey, 0) == 1; }

void StorePage::Rate() {
    bool rated = IsRated();
    Open();
    if (!rated) engine::Preferences::SetInt(kRateKey, 1);
}

}  // namespace pellix
