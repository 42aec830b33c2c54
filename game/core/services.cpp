#include "game/core/services.h"

namespace pellix {

namespace {
std::unique_ptr<Services>& Installed() {
    static std::unique_ptr<Services> s = std::make_unique<Services>();
    return s;
}
}  // namespace

void Services::ShowRewardVideo(AdResult, const std::string&) {
    // No video: the tap has no effect and nobody is called back.
}

void Services::ShowInterstitial(AdResult done, const std::string&, bool) {
    if (done) done(false);
}

void Services::TrackEvent(const std::string&, const EventParams&) {}

Services& Services::Get() { return *Installed(); }

void Services::Install(std::unique_ptr<Services> services) {
    Installed() = services ? std::move(services) : std::make_unique<Services>();
}

}  // namespace pellix
