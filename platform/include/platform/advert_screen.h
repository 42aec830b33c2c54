#pragma once
/// What the local ad network puts on the phone's screen, over the game as a
/// real ads SDK would: the full-screen advert (a countdown, a close button
/// once allowed, "reward earned" at the end of a video) and the banner strip
/// at its edge. It also moves the network's clock on every frame, by real time.

#include "engine/object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace platform {

class AdvertScreen : public engine::Component {
public:
    /// Canvas orders: above everything of the game's, the advert on top.
    static constexpr int kBannerOrder = 1000100;
    static constexpr int kAdvertOrder = 1000300;

    /// Scene references.
    engine::ui::Canvas* AdvertCanvas = nullptr;
    engine::ui::Text* Title = nullptr;
    engine::ui::Text* CountDown = nullptr;
    /// The disc round the countdown and the ring on it: full as the advert
    /// starts, empty as the countdown ends, when the disc goes.
    engine::GameObject* CountDownDisc = nullptr;
    engine::ui::Image* CountDownRing = nullptr;
    engine::ui::Image* Progress = nullptr;
    engine::GameObject* CloseButton = nullptr;
    engine::GameObject* RewardEarned = nullptr;
    engine::ui::Canvas* BannerCanvas = nullptr;
    engine::ui::RectTransform* BannerStrip = nullptr;
    /// Layout px: the SDK's banner size, given by whoever builds the view.
    /// The game's screens keep clear of it on their own.
    float bannerHeight = 0;

    void Update() override;
};

}  // namespace platform
