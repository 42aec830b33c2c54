/*
 * Passes each request on to the function installed in one shared Seams object, or gives a fixed
 * answer when that function is empty.
 */
#include "game/screens/screen_services.h"

namespace pellix {

// Returned by reference, so a system installs itself by assigning to a field of the result.
ScreenServices::Seams& ScreenServices::seams() {
    static Seams s;
    return s;
}

void ScreenServices::ShowRewardVideo(AdResult done, const std::string& reason) {
    // No video: the tap has no effect and nobody is called back.
    if (auto& f = seams().showRewardVideo) f(std::move(done), reason);
}

bool ScreenServices::IsRewardAvailable() {
    auto& f = seams().isRewardAvailable;
    return f ? f() : false;
}

void ScreenServices::ShowInterstitial(AdResult done, const std::string& reason, bool showLoading) {
    if (auto& f = seams().showInterstitial) {
        f(std::move(done), reason, showLoading);
        // Leaving here keeps the fallback below from answering a request the seam has already
        // taken over.
        return;
    }
    // Callers may pass no callback; calling an empty std::function would throw.
    if (done) done(false);
}

double ScreenServices::TimeBetween2IntersGeneral() {
    auto& f = seams().timeBetween2IntersGeneral;
    return f ? f() : 30.0;
}

void ScreenServices::PostBestScore(double score) {
    if (auto& f = seams().postBestScore) f(score);
}

void ScreenServices::ShowLeaderboardsUI() {
    if (auto& f = seams().showLeaderboardsUI) f();
}

void ScreenServices::Reset() { seams() = Seams{}; }

}  // namespace pellix
