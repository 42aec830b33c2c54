// The coin shop pop-up.

#include "engine/ui/canvas.h"
#include "game/board/constant.h"
#include "game/layout/screen_table.h"
#include "game/layout/screens_scene.h"
#include "game/layout/ui_widgets.h"
#include "game/screens/coin_holder.h"
#include "game/screens/state_shop.h"

namespace pellix {

using engine::Color;
using engine::GameObject;
using engine::Transform;
using engine::ui::Image;
using engine::ui::RectTransform;
using engine::ui::Text;
using W = UiWidgets;

namespace {

// Builds the pop-up once and leaves its live parts (amount label, video button, coin counter) in
// the fields of the StateShop it returns. The handlers capture that raw pointer, so the buttons
// must not outlive the state.
GameState* BuildShop(ScreenBuild& b) {
    Transform* card = nullptr;
    // CardPopup fills `card` through its last argument, and the next line dereferences it, so
    // nothing may use `card` before this call.
    auto* shop = ScreensScene::CardPopup<StateShop>(b.world, "Shop", {880, 1020}, "SHOP",
                                                    W::kOrange, card);
    Transform& c = *card;
    ScreensScene::CloseCross(c, "OnCloseClicked", [shop] { shop->OnCloseClicked(); });

    // A pile of coins under a glow.
    Image* halo = W::Box(c, "Halo", W::kCentre, {0, 230}, {360, 360}, Color::Hex(0xfff6d6), 180,
                         Color::Hex(0xffe7a3));
    halo->borderColor = Color(1, 1, 1, 0.9f);
    halo->borderWidth = 6;
    // Each row is x, y and diameter, measured from the card's centre. The wide bottom row comes
    // first, so the upper coins are laid over it.
    const float pile[][3] = {{-80, 160, 110}, {80, 160, 110}, {0, 175, 120}, {-40, 250, 110},
                             {50, 260, 104}, {0, 330, 116}};
    for (const auto& p : pile) W::Coin(c, "PileCoin", W::kCentre, {p[0], p[1]}, p[2]);

    // Under the offer, seen once it is taken.
    W::Label(c, "Taken", "Enjoy your coins!", W::kCentre, {0, -130}, {760, 70}, 48, W::kInk);
    W::Label(c, "TakenNote", "Open the shop again for another video.", W::kCentre, {0, -200},
             {760, 50}, 34, W::kInkSoft);

    // The offer: its object is the parent of the video button.
    RectTransform* offer = W::Node(c, "FreeVideoOffer", W::kCentre, {0, -170}, {760, 330});
    // The offer covers y from -335 to -5 on the card. Both "Taken" labels (-165 to -95 and -225 to
    // -175) lie inside that span, so hiding this one object uncovers them. Anything added to the
    // offer belongs under `o`, or it would stay behind.
    Transform& o = offer->transform();
    Image* strip = W::Box(o, "Strip", W::kCentre, {0, 0}, {760, 330}, Color::Hex(0xf1f4fd), 40,
                          Color::Hex(0xe2e8f8));
    strip->borderColor = Color::Hex(0xd3dbf2);
    strip->borderWidth = 3;
    W::Label(o, "Caption", "WATCH A VIDEO", W::kCentre, {0, 110}, {700, 60}, 44, W::kInk);
    W::Coin(o, "Coin", W::kCentre, {-90, 30}, 80);
    Text* amount = W::Label(o, "VideoCoinQuanlity", "+" + std::to_string(Constant::VIDEO_COIN),
                            W::kCentre, {40, 30}, {220, 80}, 64, W::kGoldDeep);
    amount->outlineColor = W::kWhite;
    amount->outlineWidth = 4;
    shop->VideoCoinQuanlity = amount;
    W::ButtonParts video = W::MakeButton(o, "VideoReward", W::kCentre, {0, -90}, {460, 120},
                                         W::kGreen, 60, "OnFreevideoClicked",
                                         [shop] { shop->OnFreevideoClicked(); });
    // The disc spans x 32 to 108 from the button's left edge, and the caption box below starts at
    // 230 + 40 - 150 = 120, so the two do not touch. A wider disc or caption has to keep that gap.
    Image* play = W::Box(*video.content, "PlayDisc", W::kLeft, {70, 0}, {76, 76}, W::kWhite, 38);
    W::Label(play->transform(), "Play", "\u25b6", W::kCentre, {4, 2}, {60, 60}, 40,
             Color::Hex(0x33b94a));
    Text* free = W::Label(*video.content, "Caption", "FREE", W::kCentre, {40, 2}, {300, 100}, 64);
    W::Shadowed(*free, 4);
    shop->VideoReward = video.button;

    W::Label(c, "Note", "New coins for a video every time you visit!", W::kBottom, {0, 80},
             {780, 50}, 32, W::kInkSoft);

    // The shop's own counter needs no way into the shop.
    shop->CoinHolder = ScreensScene::CornerCoinCounter(b, *shop, nullptr);
    return shop;
}

}  // namespace

const ScreenRow& ShopRow() {
    // The two names repeat the handler names given to CloseCross and MakeButton above; change them
    // together. The static is built on the first call, so the returned reference stays valid
    // afterwards.
    static const ScreenRow row{{"Shop", true, {"OnCloseClicked", "OnFreevideoClicked"}}, &BuildShop};
    return row;
}

}  // namespace pellix
