/*
 * Runs the in-app review as a routine in two waits, first for the review info and then for the
 * launch, and opens the store page if either fails.
 */
#include "game/services/rating_cotroller.h"

namespace pellix {

void RatingCotroller::Start() { _reviewManager = std::make_unique<platform::ReviewManager>(); }

void RatingCotroller::InAppRateAndroid() {
    // Covers a call that comes before `Start` has run.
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
    // Kept in a member so that it outlives the frames the launch takes; cleared once the launch is
    // done.
    _playReviewInfo = request->result;
    auto launch = _reviewManager->LaunchReviewFlow(*_playReviewInfo);
    while (!launch->isDone) co_await engine::NextFrame();
    _playReviewInfo.reset();
    if (!launch->error.empty()) RedirectRate();
}

}  // namespace pellix
