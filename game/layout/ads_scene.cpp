/*
 * Assembles the advertising objects in a fixed order: the manager with its settings and the splash
 * callback on one object, then the services' view, the dispatcher and the loading overlay. The
 * order of creation matters, because it decides which object updates first within a frame.
 */
#include "game/layout/ads_scene.h"

#include <cmath>

#include "engine/ui/canvas.h"
#include "game/ads/ads_manager.h"
#include "game/ads/loading_overlay.h"
#include "game/ads/main_thread_dispatcher.h"
#include "game/ads/splash_ad_callback.h"
#include "game/core/ads_types.h"
#include "game/core/build_config.h"
#include "game/core/services.h"
#include "game/layout/ui_widgets.h"

namespace pellix {

using engine::Color;
using engine::GameObject;
using engine::Transform;
using engine::ui::Image;
using engine::ui::RectTransform;
using engine::ui::Text;
using W = UiWidgets;

namespace {

// The component sits on an object of its own, which stays active, while the panel it controls is
// hidden at the end; hiding the component's own object would stop it as well.
void BuildLoadingOverlay(engine::World& world) {
    auto* overlay = world.CreateObject("LoadingOverlay")->AddComponent<LoadingOverlay>();
    GameObject* root = W::Screen(world, "LoadingPanel");
    auto* canvas = root->GetComponent<engine::ui::Canvas>();
    canvas->sortingOrder = AdsScene::kLoadingOrder;
    canvas->SetEnabled(true);
    Transform& t = root->transform();
    Image* cover = W::Backdrop(t, 0.82f);
    cover->raycastTarget = true;  // no touch reaches the game while it shows
    const int dots = 10;
    const float radius = 90;
    // Dots run clockwise from the top of a circle centred 60 above the middle: i = 0 lands at (0,
    // 150) and i = 5 at (0, -30). SpinnerDots keeps that order.
    for (int i = 0; i < dots; ++i) {
        float a = 6.2831853f * static_cast<float>(i) / dots;
        Image* dot = W::Box(t, "Dot", W::kCentre, {radius * std::sin(a), 60 + radius * std::cos(a)},
                            {34, 34}, W::kGold, 17);
        overlay->SpinnerDots.push_back(dot);
    }
    Text* status = W::Label(t, "Status", "LOADING...", W::kCentre, {0, -120}, {800, 90}, 64);
    W::Shadowed(*status, 4);
    overlay->Status = status;
    overlay->Panel = root;
    root->SetActive(false);
}

}  // namespace

void AdsScene::Build(engine::World& world) {
    GameObject* ads = world.CreateObject("AdsManager");
    auto* manager = ads->AddComponent<AdsManager>();
    manager->_Config.Android.AppId = BuildConfig::kAdsAppKey;
    manager->_Config.iOS.AppId = BuildConfig::kAdsAppKey;
    manager->_DefaultBannerPosition = BannerPosition::Bottom;
    ads->AddComponent<SplashAdCallback>();

    // The SDK's view, when it has one, comes before the dispatcher: a stand-in
    // network's clock moves before the queue drains, so what it delivers in a
    // frame is handled in that frame.
    Services::Get().BuildAdsView(world, [] {
        // The callback is found when the event comes, not captured at build time, so an event with
        // no current world or no such component is simply dropped.
        engine::World* w = engine::World::Current();
        if (auto* splash = w ? w->FindObjectOfType<SplashAdCallback>() : nullptr) splash->DidEnterForeground();
    });
    world.CreateObject("MainThreadDispatcher")->AddComponent<MainThreadDispatcher>();
    BuildLoadingOverlay(world);
}

}  // namespace pellix
