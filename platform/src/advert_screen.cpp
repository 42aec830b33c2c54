/*
 * Moves the local network's clock on by the frame's time, then copies the network's state into the
 * objects the view filled in. The clock comes first, so the events due this frame are already
 * delivered when `showing()` and `banner()` are read. The full-screen advert and the banner strip
 * are handled separately, and with no local network installed both canvases go dark.
 */
#include "platform/advert_screen.h"

#include <algorithm>
#include <cmath>

#include "engine/time.h"
#include "platform/local_ad_network.h"

namespace platform {

void AdvertScreen::Update() {
    LocalAdNetwork* net = InstalledLocalAdNetwork();
    if (!net) {
        if (AdvertCanvas) AdvertCanvas->SetEnabled(false);
        if (BannerCanvas) BannerCanvas->SetEnabled(false);
        return;
    }
    net->Advance(engine::Time::unscaledDeltaTime());

    auto showing = net->showing();
    if (AdvertCanvas && AdvertCanvas->enabled() != showing.has_value()) AdvertCanvas->SetEnabled(showing.has_value());
    if (showing) {
        const bool video = showing->kind == AdKind::Rewarded;
        double left = std::max(0.0, showing->duration - showing->elapsed);
        if (Title) Title->text = video ? "REWARDED VIDEO" : "ADVERTISEMENT";
        // Rounded up, so a 5 s advert at 0.8 s elapsed has 4.2 s left and shows "5"; at zero the
        // text is blank and the disc is hidden below.
        if (CountDown) CountDown->text = left > 0 ? std::to_string(static_cast<int>(std::ceil(left))) : "";
        if (CountDownRing)
            CountDownRing->fillAmount = showing->duration > 0 ? static_cast<float>(left / showing->duration) : 0.0f;
        if (CountDownDisc && CountDownDisc->activeSelf() != (left > 0)) CountDownDisc->SetActive(left > 0);
        if (Progress)
            Progress->fillAmount = showing->duration > 0
                                       ? static_cast<float>(std::min(1.0, showing->elapsed / showing->duration))
                                       : 1.0f;
        if (CloseButton) CloseButton->SetActive(showing->canClose);
        if (RewardEarned) RewardEarned->SetActive(video && showing->rewardEarned);
    }

    LocalAdNetwork::Banner banner = net->banner();
    bool strip = banner.loaded && banner.visible;
    bool top = banner.edge == BannerEdge::Top;
    if (BannerCanvas && BannerCanvas->enabled() != strip) BannerCanvas->SetEnabled(strip);
    // The offset is half the height inward from the chosen edge: a height of 150 gives 75 at the
    // bottom and -75 at the top.
    if (strip && BannerStrip)
        BannerStrip->Place({0.5f, top ? 1.0f : 0.0f}, {0, top ? -bannerHeight / 2 : bannerHeight / 2},
                           {1080, bannerHeight});
}

}  // namespace platform
