// The two booster pop-ups, which leave the board in view between a top and a
// bottom bar, and the two booster shops.

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_handler.h"
#include "engine/ui/text.h"
#include "game/board/board_look.h"
#include "game/layout/screen_table.h"
#include "game/layout/screens_scene.h"
#include "game/layout/ui_widgets.h"
#include "game/screens/coin_holder.h"
#include "game/screens/shop_hammer.h"
#include "game/screens/shop_hammer_color.h"
#include "game/screens/state_booster_hammer.h"
#include "game/screens/state_booster_hammer_color.h"

namespace pellix {

using engine::Color;
using engine::GameObject;
using engine::Transform;
using engine::Vec2;
using engine::ui::Image;
using engine::ui::RectTransform;
using engine::ui::Text;
using W = UiWidgets;

namespace {

/// How much the booster pop-ups dim the board: it must stay easy to read.
constexpr float kBoosterDim = 0.3f;
constexpr Color kCubeBlue = Color::Hex(0x4fb8f0);

/// A bar across the screen: a light rounded card with a soft shadow.
RectTransform* Bar(Transform& screen, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size) {
    // The node itself draws nothing; body and rim are its children. What a caller adds to the
    // returned bar comes after both and so lies on top of them.
    RectTransform* bar = W::Node(screen, name, anchor, pos, size);
    Image* body = W::Box(bar->transform(), "Body", W::kCentre, {0, 0}, size, W::kWhite, 48,
                         Color::Hex(0xe6ebfa));
    body->shadow = 36;
    body->raycastTarget = true;  // a finger on a bar is not a pick on the board
    // A separate box with a clear fill, so that only its border is drawn, over the edge of the
    // body.
    Image* rim = W::Box(bar->transform(), "Rim", W::kCentre, {0, 0}, size, Color(0, 0, 0, 0), 48);
    rim->borderColor = Color(1, 1, 1, 0.9f);
    rim->borderWidth = 4;
    return bar;
}

/// A title ribbon standing on the top edge of a bar.
void Ribbon(Transform& bar, const std::string& title, const W::Style& style, float width) {
    // The band's centre stands 30 above the bar's top edge, so with a height of 104 it reaches 82
    // above the edge and 22 below it. The lip sits 8 lower and is made first, which leaves a thin
    // strip of it showing under the band.
    Vec2 rs{width, 104};
    W::Box(bar, "RibbonLip", W::kTop, {0, 22}, rs, style.lip, rs.y / 2)->shadow = 12;
    Image* band = W::Box(bar, "Ribbon", W::kTop, {0, 30}, rs, style.top, rs.y / 2, style.bottom);
    W::Box(band->transform(), "Gloss", W::kTop, {0, -24}, {rs.x - 36, 38}, Color(1, 1, 1, 0.22f),
           19)->gradientBottom = Color(1, 1, 1, 0.25f);
    Text* label = W::Label(band->transform(), "Title", title, W::kCentre, {0, 2},
                           {rs.x - 50, rs.y}, 54);
    W::Shadowed(*label, 4);
}

/// The backdrop of a booster pop-up: it eats every touch that no bar or
/// button takes, so nothing below reacts.
Image* BoosterBackdrop(Transform& screen) {
    // Must be made before the bars and buttons of its screen: later pieces lie above it and get
    // the touch first, and the backdrop takes what is left.
    Image* area = W::Backdrop(screen, kBoosterDim);
    area->gradientBottom = Color::Hex(0x0d0720, 0.6f);
    area->raycastTarget = true;
    return area;
}

using PicturedCubes = std::vector<ShopHammerColor::PicturedCube>;

/// The colour hammer's picture: a cube with a small hammer over its corner.
/// The cube goes into `cubes` when given, for the shop to show the number
/// the hammer would take.
void ColorHammerIcon(Transform& parent, Vec2 pos, float s, PicturedCubes* cubes) {
    // All offsets and sizes scale with s. For s = 100 the cube is 62 wide, 6 left of and 6 above
    // pos, and the hammer is 42, placed 26 to the right and 24 below, so that it overlaps the
    // lower right corner.
    Text* number = nullptr;
    Image* face = W::CubeTile(parent, "Block", W::kCentre, {pos.x - s * 0.06f, pos.y + s * 0.06f},
                              s * 0.62f, kCubeBlue, "2", &number);
    // Face and number are stored as a pair so that the shop can change the colour and the digit of
    // one cube together.
    if (cubes) cubes->push_back({face, number});
    W::HammerIcon(parent, {pos.x + s * 0.26f, pos.y - s * 0.24f}, s * 0.42f);
}

/// The booster on a pale disc of diameter `d`: a hammer, or a cube with a hammer.
void BoosterPicture(Transform& parent, const std::string& name, Vec2 anchor, Vec2 pos, float d,
                    Color border, float borderWidth, bool colour, PicturedCubes* cubes = nullptr) {
    // The radius is half the diameter, so the box becomes a circle. Everything inside is a
    // fraction of d: on the 300 disc the colour picture gets 252 and the plain hammer 201.
    Image* disc = W::Box(parent, name, anchor, pos, {d, d}, Color::Hex(0xeef2ff), d / 2,
                         Color::Hex(0xd5ddf5));
    disc->borderColor = border;
    disc->borderWidth = borderWidth;
    if (colour)
        ColorHammerIcon(disc->transform(), {0, 0}, d * 0.84f, cubes);
    else
        W::HammerIcon(disc->transform(), {0, d * 0.015f}, d * 0.67f);
}

/// A gloved hand pointing up, drawn from rounded boxes; its pivot is the
/// fingertip, placed at `tip`, so that it presses down onto that point.
RectTransform* PointingHand(Transform& parent, Vec2 tip, float k, engine::ui::CanvasGroup** group) {
    // The hand is drawn in a space of 130 by 170 units, and k scales positions, sizes, radii and
    // borders alike, so its proportions hold at any size.
    const Vec2 size{130 * k, 170 * k};
    RectTransform* hand = W::Node(parent, "Hand", W::kCentre, tip, size);
    // The finger's centre is 28 left of the middle, which is 65 - 28 = 37 from the left edge, and
    // its top is at 43 + 42 = 85, the top edge. That point is the pivot, so scaling or turning the
    // hand leaves the fingertip in place. Moving the finger part means changing this too.
    hand->pivot = {37.0f / 130.0f, 1.0f};
    *group = hand->gameObject().AddComponent<engine::ui::CanvasGroup>();
    Transform& h = hand->transform();
    auto part = [&](const char* name, Vec2 pos, Vec2 sz, float radius) {
        Image* p = W::Box(h, name, W::kCentre, pos * k, sz * k, W::kWhite, radius * k,
                          Color::Hex(0xdfe5f3));
        p->borderColor = W::kInk;
        p->borderWidth = 4 * k;
    };
    // Parts overlap, and later ones cover earlier ones: the finger comes last so that its outline
    // stays whole over the palm and knuckles.
    part("Thumb", {-50, -30}, {32, 62}, 16);
    part("Palm", {2, -32}, {104, 92}, 30);
    for (float x : {-2.0f, 22.0f, 44.0f}) part("Knuckle", {x, 6}, {26, 46}, 13);
    part("Finger", {-28, 43}, {36, 84}, 18);
    return hand;
}

/// One pack of a booster shop: the picture and amount on the left, the
/// price on a gold pill on the right.
W::ButtonParts PackButton(Transform& card, const std::string& name, float y, bool colour,
                          int amount, int price, const std::string& handler,
                          std::function<void()> onClick, PicturedCubes* cubes) {
    // The contents go onto the button's content, while the returned parts let the caller hang more
    // on the button, as the shop does with the tag on its second pack.
    W::ButtonParts b = W::MakeButton(card, name, W::kCentre, {0, y}, {720, 158}, W::kLight, 44,
                                     handler, std::move(onClick));
    Transform& c = *b.content;
    BoosterPicture(c, "IconDisc", W::kLeft, {86, 0}, 120, Color(0.17f, 0.21f, 0.39f, 0.12f), 3,
                   colour, cubes);
    // The wording follows both the kind of booster and the amount, so a pack of one reads in the
    // singular.
    const std::string what = colour ? (amount == 1 ? "COLOR HAMMER" : "COLOR HAMMERS")
                                    : (amount == 1 ? "HAMMER" : "HAMMERS");
    // This box and the one below have different widths but the same left edge, 236 - 80 = 306 -
    // 150 = 156, which lines the two texts up 10 clear of the picture, whose disc ends at 146.
    W::Label(c, "Amount", "\u00d7" + std::to_string(amount), W::kLeft, {236, 20}, {160, 64}, 56,
             W::kInk, engine::TextAlign::Left);
    W::Label(c, "What", what, W::kLeft, {306, -34}, {300, 40}, 28, W::kInkSoft,
             engine::TextAlign::Left);
    // Covers 487 to 697 of the button's 720, clear of the booster's name, whose box ends at 456.
    Image* tag = W::Box(c, "Price", W::kRight, {-128, 0}, {210, 92}, W::kGold, 46, W::kGoldDeep);
    tag->borderColor = W::kWhite;
    tag->borderWidth = 4;
    tag->shadow = 8;
    W::Coin(tag->transform(), "Coin", W::kLeft, {42, 0}, 62);
    Text* cost = W::Label(tag->transform(), "Value", std::to_string(price), W::kCentre, {30, 2},
                          {120, 70}, 48);
    cost->outlineColor = Color::Hex(0xa35a00);
    cost->outlineWidth = 3;
    return b;
}

/// What both shops share: card, close, picture, stock pill, packs, free
/// video and the coin counter. `stock` receives the stock text, `cubes` the
/// pictured cubes of the colour hammer.
template <class Shop>
Shop* BuildBoosterShop(ScreenBuild& b, const std::string& name, const std::string& title,
                       const W::Style& ribbon, bool colour, Text** stock,
                       PicturedCubes* cubes = nullptr) {
    Transform* card = nullptr;
    // Shop has to be a pop-up type with the five click handlers bound below and the members
    // FreeBoosterButton and CoinHolder; a type lacking one of them fails to compile here.
    auto* shop = ScreensScene::CardPopup<Shop>(b.world, name, {880, 1240}, title, ribbon, card);
    Transform& c = *card;
    // The callbacks hold the shop as a bare pointer, which works because the buttons are built
    // under the shop's own object.
    ScreensScene::CloseCross(c, "OnCloseClick", [shop] { shop->OnCloseClick(); });

    BoosterPicture(c, "Halo", W::kCentre, {0, 340}, 300, Color(1, 1, 1, 0.95f), 6, colour, cubes);

    Image* owned = W::Box(c, "StockPill", W::kCentre, {0, 150}, {300, 72}, W::kInk, 36,
                          Color::Hex(0x3d4880));
    W::Label(owned->transform(), "Caption", "OWNED", W::kLeft, {84, 1}, {140, 50}, 30,
             Color(1, 1, 1, 0.75f));
    // The label goes back to the caller through stock, because the two shops keep it under
    // different member names. The "0" is only a starting text.
    Text* count = W::Label(owned->transform(), "Stock", "0", W::kRight, {-70, 2}, {110, 60}, 46,
                           W::kGold);
    *stock = count;

    // Amount and price on the button come from the BoosterShop constants, so changing those
    // changes the text too.
    PackButton(c, "Pack1Button", -10, colour, BoosterShop::PACK1_AMOUNT, BoosterShop::PACK1_PRICE,
               "OnPack1Clicked", [shop] { shop->OnPack1Clicked(); }, cubes);
    W::ButtonParts pack2 = PackButton(c, "Pack2Button", -196, colour, BoosterShop::PACK2_AMOUNT,
                                      BoosterShop::PACK2_PRICE, "OnPack2Clicked",
                                      [shop] { shop->OnPack2Clicked(); }, cubes);
    // Hung on the button's top left corner, 4 above its edge: 27 of its 46 height stand out above
    // the button and 19 lie on it.
    Image* tag = W::Box(pack2.rect->transform(), "SaveTag", W::kTopLeft, {110, 4}, {170, 46},
                        Color::Hex(0xff6b6b), 23, Color::Hex(0xe03e3e));
    tag->borderColor = W::kWhite;
    tag->borderWidth = 3;
    // This is fixed text, not worked out from the pack constants, so a change to either pack's
    // amount or price calls for a look here.
    W::Label(tag->transform(), "Text", "SAVE 50", W::kCentre, {0, 1}, {150, 40}, 26);

    W::ButtonParts free = W::MakeButton(c, "FreeButton", W::kBottom, {0, 128}, {560, 136},
                                        W::kBlue, 68, "OnFreeBoosterClicked",
                                        [shop] { shop->OnFreeBoosterClicked(); });
    Image* play = W::Box(*free.content, "VideoTag", W::kLeft, {78, 0}, {92, 66},
                         Color::Hex(0xef4b4b), 20, Color::Hex(0xc93333));
    play->borderColor = W::kWhite;
    play->borderWidth = 3;
    W::Label(play->transform(), "Play", "\u25b6", W::kCentre, {2, 1}, {60, 60}, 36);
    // Shifted 44 right of the centre to clear the video tag: the tag ends at 124 from the left
    // edge and this box starts at 144.
    Text* freeText = W::Label(*free.content, "Caption", "FREE  \u00d71", W::kCentre, {44, 3},
                              {360, 110}, 58);
    W::Shadowed(*freeText, 3);
    shop->FreeBoosterButton = free.button;
    // The counter is built on the shop's screen, not on the card, so it stays in the screen's
    // corner when the card slides.
    shop->CoinHolder = ScreensScene::CornerCoinCounter(b, *shop, [shop] { shop->OnShopClicked(); });
    return shop;
}

// Here the player picks a cube directly on the board, so besides its bars the screen gets a
// camera, a layer mask and a touch area. No coin counter is built, so this pop-up adds nothing to
// the scene's lists.
GameState* BuildBoosterHammer(ScreenBuild& b) {
    GameObject* root = W::Screen(b.world, "BoosterHammer");
    Transform& t = root->transform();
    auto* hammer = root->AddComponent<StateBoosterHammer>();
    hammer->_canvasGroup = root->GetComponent<engine::ui::CanvasGroup>();
    hammer->camera = BoardLook::MainCamera();
    // A mask has one bit for each layer, so the layer number is shifted into place: layer 3 would
    // give 8. With the bare number the ray would test other layers.
    hammer->LayerMask = 1u << BoardLook::kBlockLayer;
    // Our camera stands some 22 units in front of the pit.
    hammer->RayDistance = 40;

    // The touch area over the board is the backdrop itself.
    Image* area = BoosterBackdrop(t);
    hammer->background = area;
    // Sits on the backdrop, so it hears only touches that no bar took. The three callbacks drop
    // the event data, so the screen has to find out for itself where the pointer is.
    auto* touch = area->gameObject().AddComponent<engine::ui::EventTrigger>();
    touch->onPointerDown = [hammer](const engine::ui::PointerEventData&) { hammer->OnPointerDown(); };
    touch->onPointerMove = [hammer](const engine::ui::PointerEventData&) { hammer->OnPointerMove(); };
    touch->onPointerUp = [hammer](const engine::ui::PointerEventData&) { hammer->OnPointerUp(); };

    // The bar covers 190 to 430 below the top edge, and its ribbon rises 82 above it, to 108;
    // moving the bar up brings the ribbon towards the edge.
    RectTransform* top = Bar(t, "Top", W::kTop, {0, -310}, {960, 240});
    hammer->Top = top;
    Transform& tt = top->transform();
    Ribbon(tt, "HAMMER", W::kOrange, 520);
    W::HammerIcon(tt, {-360, -6}, 130);
    W::Label(tt, "Line1", "Press a cube, slide to pick,", W::kCentre, {70, 26}, {660, 56}, 42,
             W::kInk);
    W::Label(tt, "Line2", "lift your finger to smash it!", W::kCentre, {70, -36}, {660, 56}, 42,
             Color::Hex(0xe0702a));

    RectTransform* bot = Bar(t, "Bot", W::kBottom, {0, 150}, {960, 190});
    hammer->Bot = bot;
    Transform& bt = bot->transform();
    Image* pill = W::Box(bt, "StockPill", W::kLeft, {200, 0}, {300, 96}, W::kInk, 48,
                         Color::Hex(0x3d4880));
    W::HammerIcon(pill->transform(), {-92, 2}, 78);
    // The count is a starting text; the reference is kept so that the screen can write the real
    // stock.
    hammer->StockText = W::Label(pill->transform(), "Stock", "\u00d71", W::kCentre, {40, 2},
                                 {180, 80}, 54, W::kGold);
    W::TextButton(bt, "CancelButton", W::kRight, {-210, 6}, {340, 120}, W::kRed, "CANCEL", 52,
                  "OnCloseClicked", [hammer] { hammer->OnCloseClicked(); });
    return hammer;
}

// Unlike the plain hammer, nothing is picked on the board: the backdrop only blocks touches, and
// the booster is used through the green button.
GameState* BuildBoosterHammerColor(ScreenBuild& b) {
    GameObject* root = W::Screen(b.world, "BoosterHammerColor");
    Transform& t = root->transform();
    auto* colour = root->AddComponent<StateBoosterHammerColor>();
    colour->_canvasGroup = root->GetComponent<engine::ui::CanvasGroup>();
    colour->background = BoosterBackdrop(t);

    RectTransform* top = Bar(t, "Top", W::kTop, {0, -310}, {960, 240});
    colour->Top = top;
    Transform& tt = top->transform();
    Ribbon(tt, "COLOR HAMMER", W::kPurple, 600);
    W::Label(tt, "Before", "Smash every", W::kCentre, {-210, -6}, {360, 70}, 48, W::kInk);
    Text* number = nullptr;
    // The tile's blue and its "2" are starting values. Both the tile and the number label are
    // handed over, so the screen can show the cube it is going to smash.
    colour->BackgroundTerminatedBlock =
        W::CubeTile(tt, "TerminatedBlock", W::kCentre, {40, -2}, 120, kCubeBlue, "2", &number);
    colour->TextTerminatedBlock = number;
    W::Label(tt, "After", "cube!", W::kCentre, {220, -6}, {200, 70}, 48, W::kInk);

    RectTransform* bot = Bar(t, "Bot", W::kBottom, {0, 150}, {960, 190});
    colour->Bot = bot;
    Transform& bt = bot->transform();
    W::TextButton(bt, "CancelButton", W::kLeft, {210, 6}, {340, 120}, W::kRed, "CANCEL", 52,
                  "OnCloseClicked", [colour] { colour->OnCloseClicked(); });
    W::ButtonParts use = W::TextButton(bt, "UseButton", W::kRight, {-210, 6}, {340, 120}, W::kGreen,
                                       "USE", 60, "OnActionClick",
                                       [colour] { colour->OnActionClick(); });
    // Placed on the corner of the button that spends the booster; here the badge's text itself
    // serves as the stock display.
    colour->StockText = W::Badge(use.rect->transform(), "Stock", W::kTopRight, {-6, -4}, 64,
                                 W::kOrange, "1");

    // The hand taps the use button; the rings spread from its fingertip.
    const Vec2 tip{70, -8};
    for (int i = 0; i < 2; ++i) {
        // The fill is clear, so only the border is seen. Both rings are centred on the same tip as
        // the hand's pivot, so they spread from under the finger; change the point only through
        // that constant.
        Image* ring = W::Box(use.rect->transform(), i == 0 ? "TapEffect" : "TapEffect2", W::kCentre,
                             tip, {200, 200}, Color(0, 0, 0, 0), 100);
        ring->borderColor = Color(1, 1, 1, 0.85f);
        ring->borderWidth = 102;
        // At scale zero nothing shows until the screen's animation enlarges the ring.
        ring->transform().SetLocalScale({0, 0, 0});
        (i == 0 ? colour->TapEffect : colour->TapEffect2) = ring;
    }
    // Made after the rings so that it lies over them. At 0.8 the hand measures 104 by 136, and its
    // group goes to ImgHand so that it can be faded as one.
    colour->Hand = PointingHand(use.rect->transform(), tip, 0.8f, &colour->ImgHand);
    return colour;
}

GameState* BuildShopHammer(ScreenBuild& b) {
    Text* stock = nullptr;
    // No cube list is passed, since the plain hammer's pictures contain no cube.
    auto* shop = BuildBoosterShop<ShopHammer>(b, "ShopHammer", "HAMMERS", W::kOrange, false, &stock);
    shop->HammerQuanlity = stock;
    return shop;
}

GameState* BuildShopHammerColor(ScreenBuild& b) {
    Text* stock = nullptr;
    // Filled while the shop is built, with one pair from the large picture and one from each pack,
    // three in all, and then moved into the shop.
    PicturedCubes cubes;
    auto* shop = BuildBoosterShop<ShopHammerColor>(b, "ShopHammerColor", "COLOR HAMMERS",
                                                   W::kPurple, true, &stock, &cubes);
    shop->HammerColorQuanlity = stock;
    shop->PicturedCubes = std::move(cubes);
    return shop;
}

}  // namespace

const ScreenRow& BoosterHammerRow() {
    // Only button handlers belong in this list; the press, move and lift callbacks hang on the
    // touch area and are left out.
    static const ScreenRow row{{"BoosterHammer", true, {"OnCloseClicked"}}, &BuildBoosterHammer};
    return row;
}

const ScreenRow& BoosterHammerColorRow() {
    static const ScreenRow row{{"BoosterHammerColor", true, {"OnActionClick", "OnCloseClicked"}},
                               &BuildBoosterHammerColor};
    return row;
}

// The two booster shops sell the same way.
const std::vector<std::string> kBoosterShopHandlers = {
    "OnPack1Clicked", "OnPack2Clicked", "OnFreeBoosterClicked", "OnCloseClick", "OnShopClicked"};

const ScreenRow& ShopHammerRow() {
    // The shared handler list is copied into the row on the first call. That call must come after
    // this file's globals are set up, so it must not be made from another file's static
    // initialiser.
    static const ScreenRow row{{"ShopHammer", true, kBoosterShopHandlers}, &BuildShopHammer};
    return row;
}

const ScreenRow& ShopHammerColorRow() {
    static const ScreenRow row{{"ShopHammerColor", true, kBoosterShopHandlers}, &BuildShopHammerColor};
    return row;
}

}  // namespace pellix
