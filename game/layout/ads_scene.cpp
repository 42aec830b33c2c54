#include "game/layout/ads_scene.h"

#include <cmath>

#include "engine/ui/canvas.h"
#include "game/ads/ads_manager.h"
#include "game/ads/loading_overlay.h"
#include "game/ads/main_thread_dispatcher.h"
#include "game/ads/splash_ad_callback.h"
#include "game/core/ads_types.h"
#include "game/core/build_config.h"
#include "game/layout/ui_widgets.h"
#include "platform/advert_screen.h"
#include "platform/local_ad_network.h"

namespace pellix {

using engine::Color;
using engine::GameObject;
using engine::Transform;
using engine::ui::Image;
using engine::ui::RectTransform;
using engine::ui::Text;
using W = UiWidgets;

namespace {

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

void BuildAdvertScreen(engine::World& world) {
    GameObject* driver = world.CreateObject("AdvertScreen");
    auto* screen = driver->AddComponent<platform::AdvertScreen>();
    screen->bannerHeight = kBannerHeight;

    GameObject* root = W::Screen(world, "Advert");
    auto* canvas = root->GetComponent<engine::ui::Canvas>();
    canvas->sortingOrder = AdsScene::kAdvertOrder;
    screen->AdvertCanvas = canvas;
    Transform& t = root->transform();
    Image* back = W::Box(t, "Background", W::kCentre, {0, 0}, {0, 0}, Color::Hex(0x101826), 0,
                         Color::Hex(0x3a1c5c));
    back->rectTransform()->Stretch();
    back->raycastTarget = true;

    Text* sponsor = W::Label(t, "Sponsor", "SPONSORED", W::kTop, {0, -110}, {600, 50}, 34,
                             Color(1, 1, 1, 0.6f));
    (void)sponsor;
    screen->Title = W::Label(t, "Title", "ADVERTISEMENT", W::kTop, {0, -180}, {1000, 80}, 60);
    // The "creative": a made-up game poster from shapes.
    Image* poster = W::Box(t, "Poster", W::kCentre, {0, 120}, {860, 900}, Color::Hex(0x48c6ef), 60,
                           Color::Hex(0x6f86d6));
    poster->shadow = 40;
    Transform& p = poster->transform();
    const unsigned colours[] = {0xffd54f, 0xff6f91, 0x9ccc65, 0xb07cd8, 0x4fc3f7, 0xffa94d};
    for (int i = 0; i < 6; ++i) {
        float x = -250.0f + 100.0f * static_cast<float>(i);
        float y = -200.0f + 60.0f * std::sin(static_cast<float>(i));
        W::Box(p, "Gem", W::kCentre, {x, y}, {90, 90}, Color::Hex(colours[i]), 24, Color::Hex(0xffffff, 0.6f));
    }
    Text* name = W::Label(p, "Name", "GEM TOWER", W::kCentre, {0, 200}, {800, 150}, 120);
    name->outlineColor = Color::Hex(0x1b2157);
    name->outlineWidth = 8;
    W::Label(p, "Line", "Play free today!", W::kCentre, {0, 60}, {800, 70}, 52);
    W::TextButton(t, "LearnMore", W::kBottom, {0, 330}, {560, 130}, W::kGreen, "INSTALL", 60,
                  "OnAdvertClicked", [] {
                      if (auto* net = platform::InstalledLocalAdNetwork()) net->Click();
                  });

    Image* track = W::Box(t, "ProgressTrack", W::kBottom, {0, 200}, {860, 24}, Color(1, 1, 1, 0.2f), 12);
    Image* fill = W::Box(track->transform(), "Fill", W::kCentre, {0, 0}, {860, 24}, W::kGold, 12);
    fill->fillMethod = engine::FillMethod::Horizontal;
    screen->Progress = fill;

    Image* clock = W::Box(t, "CountDownDisc", W::kTopLeft, {110, -110}, {110, 110},
                          Color(0, 0, 0, 0.45f), 55);
    clock->borderColor = Color(1, 1, 1, 0.7f);
    clock->borderWidth = 4;
    screen->CountDown = W::Label(clock->transform(), "CountDown", "5", W::kCentre, {0, 2}, {100, 100}, 54);
    Image* ring = W::Box(clock->transform(), "Ring", W::kCentre, {0, 0}, {110, 110}, Color(0, 0, 0, 0), 55);
    ring->borderColor = W::kGold;
    ring->borderWidth = 8;
    ring->fillMethod = engine::FillMethod::Radial360;
    screen->CountDownDisc = &clock->gameObject();
    screen->CountDownRing = ring;

    W::ButtonParts close = W::MakeButton(t, "CloseAdvert", W::kTopRight, {-110, -110}, {110, 110},
                                         W::kGlass, 55, "OnAdvertClose", [] {
                                             if (auto* net = platform::InstalledLocalAdNetwork()) net->Close();
                                         });
    W::Label(*close.content, "X", "\u2715", W::kCentre, {0, 2}, {110, 110}, 56);
    screen->CloseButton = &close.rect->gameObject();

    Image* earned = W::Box(t, "RewardEarned", W::kCentre, {0, -470}, {720, 120}, W::kGold, 60, W::kGoldDeep);
    earned->borderColor = W::kWhite;
    earned->borderWidth = 5;
    Text* earnedText = W::Label(earned->transform(), "Text", "\u2714  REWARD EARNED", W::kCentre, {0, 2},
                                {680, 100}, 56);
    W::Shadowed(*earnedText, 3);
    screen->RewardEarned = &earned->gameObject();

    GameObject* bannerRoot = W::Screen(world, "Banner");
    auto* bannerCanvas = bannerRoot->GetComponent<engine::ui::Canvas>();
    bannerCanvas->sortingOrder = AdsScene::kBannerOrder;
    screen->BannerCanvas = bannerCanvas;
    Image* strip = W::Box(bannerRoot->transform(), "Strip", W::kBottom, {0, 75}, {1080, 150},
                          Color::Hex(0xfafbff), 0, Color::Hex(0xdfe5f5));
    strip->raycastTarget = true;
    strip->shadow = 12;
    Transform& s = strip->transform();
    Image* tag = W::Box(s, "AdTag", W::kTopLeft, {40, -24}, {56, 32}, Color::Hex(0xffc83d), 6);
    W::Label(tag->transform(), "Text", "Ad", W::kCentre, {0, 1}, {56, 30}, 22, W::kInk);
    W::Box(s, "Icon", W::kLeft, {160, 0}, {100, 100}, Color::Hex(0x48c6ef), 24, Color::Hex(0x6f86d6));
    W::Label(s, "Line", "GEM TOWER  \u2022  Play free today!", W::kLeft, {520, 0}, {560, 70}, 38, W::kInk,
             engine::TextAlign::Left);
    W::TextButton(s, "Open", W::kRight, {-130, 0}, {200, 90}, W::kBlue, "OPEN", 40, "OnBannerClicked", [] {
        if (auto* net = platform::InstalledLocalAdNetwork()) net->Click();
    });
    screen->BannerStrip = strip->rectTransform();
}

}  // namespace

void AdsScene::Build(engine::World& world) {
    GameObject* ads = world.CreateObject("AdsManager");
    auto* manager = ads->AddComponent<AdsManager>();
    manager->_Config.Android.AppId = BuildConfig::kAdsAppKey;
    manager->_Config.iOS.AppId = BuildConfig::kAdsAppKey;
    manager->_DefaultBannerPosition = BannerPosition::Bottom;
    ads->AddComponent<SplashAdCallback>();

    // The clock of the local network moves before the queue drains, so what it
    // delivers in a frame is handled in that frame.
    BuildAdvertScreen(world);
    world.CreateObject("MainThreadDispatcher")->AddComponent<MainThreadDispatcher>();
    BuildLoadingOverlay(world);

    if (auto* net = platform::InstalledLocalAdNetwork()) {
        net->onForeground = [] {
            engine::World* w = engine::World::Current();
            if (auto* splash = w ? w->FindObjectOfType<SplashAdCallback>() : nullptr) splash->DidEnterForeground();
        };
    }
}

}  // namespace pellix
