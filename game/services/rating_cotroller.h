#pragma once
/// Sends the player to the game's store page, and runs the in-app review
/// flow, which falls back to the store page when it fails. "rate" in the
/// progress store is 1 once a rating prompt sent the player to the store.
/// Main thread.

#include <memory>
#include <optional>
#include <string>

#include "engine/routine.h"
#include "game/core/scene_singleton.h"
#include "game/core/store_page.h"
#include "platform/review.h"

namespace pellix {

class RatingCotroller : public SceneSingleton<RatingCotroller> {
public:
    static const char* TypeName() { return "RatingCotroller"; }
    static constexpr const char* kRateKey = StorePage::kRateKey;
    static constexpr const char* kStorePagePath = StorePage::kPath;

    std::unique_ptr<platform::ReviewManager> _reviewManager;
    std::optional<platform::ReviewInfo> _playReviewInfo;

    void Start() override;

    static void Rate() { StorePage::Rate(); }
    static bool isRated() { return StorePage::IsRated(); }
    static void RedirectRate() { StorePage::Open(); }
    static std::string StorePageUrl() { return StorePage::Url(); }
    /// Starts the in-app review flow; it runs across frames.
    void InAppRateAndroid();

private:
    engine::Routine ReviewFlow();
};

}  // namespace pellix
