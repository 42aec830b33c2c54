#include "game/services/rating_cotroller.h"

#include "engine/application.h"
#include "engine/preferences.h"
#include "game/core/build_config.h"

namespace pellix {

void RatingCotroller::Start() { _reviewManager = std::make_unique<platform::ReviewManager>(); }

void RatingCotroller::Rate() {
    bool rated = isRated();
    RedirectRate();
    if (!rated) engine::Preferences::SetInt(kRateKey, 1);
}

bool RatingCotroller::isRated() { return engine::Preferences::GetInt(kRateKey, 0) == 1; }

std::string RatingCotroller::StorePageUrl() {
    std::string path = kStorePagePath;
    const std::string id = BuildConfig::kApplicationId;
    for (size_t at = path.find("{0}"); at != std::string::npos; at = path.find("{0}", at + id.size()))
        path.replace(at, 3, id);
    return std::string(BuildConfig::kStoreHost) + path;
}

void RatingCotroller::RedirectRate() { engine::Application::OpenURL(StorePageUrl()); }

void RatingCotroller::InAppRateAndroid() {
    if (!_reviewManager) _reviewManager = std::make_unique<platform::ReviewManager>();
    engine::Routines().Start(ReviewFlow(), this);
}

engine::Routine RatingCotroller::ReviewFlow() {
    auto request = _reviewManager->RequestReviewFlow();
    while (!request->isDone) co_await engine::NextFrame();
    if (!request->error.empty() || !request->result) {
        RedirectRate();
        co_return;
    }
    _playReviewInfo = request->result;
    auto launch = _reviewManager->LaunchReviewFlow(*_playReviewInfo);
    while (!launch->isDone) co_await engine::NextFrame();
    _playReviewInfo.reset();
    if (!launch->error.empty()) RedirectRate();
}

}  // namespace pellix
