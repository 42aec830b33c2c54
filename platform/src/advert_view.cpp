// The local network's own view: a full-screen advert for a made-up game and
// a banner strip, drawn from shapes and text like the rest of the screen but
// with nothing of the game's: a real network's view neither clicks with the
// game's sounds nor reads its settings.

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "platform/advert_screen.h"
#include "platform/local_ad_network.h"

namespace platform {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Transform;
using engine::Vec2;
using engine::ui::Image;
using engine::ui::RectTransform;
using engine::ui::Text;

constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr Vec2 kTop{0.5f, 1};
constexpr Vec2 kBottom{0.5f, 0};
constexpr Vec2 kTopLeft{0, 1};
constexpr Vec2 kTopRight{1, 1};
constexpr Vec2 kLeft{0, 0.5f};
constexpr Vec2 kRight{1, 0.5f};

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kInk = Color::Hex(0x2b3563);
constexpr Color kGold = Color::Hex(0xffc83d);
constexpr Color kGoldDeep = Color::Hex(0xf29a0b);

/// A button's colours: its face from top to bottom, and the lip under it.
struct Look {
    Color top, bottom, lip;
    // Transparent unless a look sets it; `Button` draws a border only when this alpha is above
    // zero.
    Color border{0, 0, 0, 0};
};
const Look kGreen{Color::Hex(0x7ee36f), Color::Hex(0x33b94a), Color::Hex(0x23873a)};
const Look kBlue{Color::Hex(0x6cc8ff), Color::Hex(0x2f86ea), Color::Hex(0x1f5db5)};
const Look kGlass{Color(1, 1, 1, 0.2f), Color(1, 1, 1, 0.5f), Color(0.02f, 0.04f, 0.16f, 0.35f),
                  Color(1, 1, 1, 0.28f)};

/// A root with a full-layout rectangle, its own canvas (off until shown) and a canvas group.
GameObject* Screen(engine::World& world, const std::string& name, int order) {
    GameObject* o = world.CreateObject(name);
    o->AddComponent<RectTransform>();
    auto* canvas = o->AddComponent<engine::ui::Canvas>();
    canvas->SetEnabled(false);
    o->AddComponent<engine::ui::CanvasGroup>();
    canvas->sortingOrder = order;
    return o;
}

// The child is created in its parent's world, so callers pass just the parent. `pos` is an offset
// from the anchor, with y growing upwards: things hung from the top use negative values.
RectTransform* Node(Transform& parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size) {
    GameObject* o = parent.gameObject().world().CreateObject(name, &parent);
    auto* rt = o->AddComponent<RectTransform>();
    rt->Place(anchor, pos, size);
    return rt;
}

Image* Box(Transform& parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size, Color color,
           float radius = 0, Color bottom = {0, 0, 0, 0}) {
    RectTransform* rt = Node(parent, name, anchor, pos, size);
    auto* img = rt->gameObject().AddComponent<Image>();
    img->color = color;
    img->radius = radius;
    img->gradientBottom = bottom;
    // Off by default so that decoration does not catch taps; the few images that must stop or take
    // a tap turn it back on after the call.
    img->raycastTarget = false;
    return img;
}

Text* Label(Transform& parent, const std::string& name, const std::string& text, Vec2 anchor, Vec2 pos,
            Vec2 size, float px, Color color = kWhite, engine::TextAlign align = engine::TextAlign::Center) {
    RectTransform* rt = Node(parent, name, anchor, pos, size);
    auto* t = rt->gameObject().AddComponent<Text>();
    t->text = text;
    t->fontSize = px;
    t->color = color;
    t->alignment = align;
    return t;
}

void Shadowed(Text& text, float drop) {
    text.shadowColor = Color(0.03f, 0.04f, 0.16f, 0.45f);
    text.shadowOffset = drop;
}

/// A rounded button with a darker lip under it and a gloss on top; returns
/// where its caption goes.
Transform& Button(Transform& parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
                  const Look& look, float radius, const std::string& handler, std::function<void()> onClick,
                  GameObject** root = nullptr) {
    RectTransform* rect = Node(parent, name, anchor, pos, size);
    Transform& t = rect->transform();
    // The lip shows below the face by 7% of the height, held between 5 and 12: a 130 px button
    // gets 9.1, while a 60 px one would get 5 rather than 4.2.
    const float lip = std::clamp(size.y * 0.07f, 5.0f, 12.0f);
    Image* under = Box(t, "Lip", kCentre, {0, -lip}, size, look.lip, radius);
    under->shadow = std::min(16.0f, size.y * 0.12f);
    Image* face = Box(t, "Face", kCentre, {0, 0}, size, look.top, radius, look.bottom);
    // Of the three images built here, this is the one a tap lands on; the lip and the gloss keep
    // raycasts off.
    face->raycastTarget = true;
    if (look.border.a > 0) {
        face->borderColor = look.border;
        face->borderWidth = 3;
    }
    const float glossH = size.y * 0.4f;
    // The gloss covers 40% of the height and starts 6% below the top edge. For a 560 x 130 pill
    // that is 52 px high, centred 33.8 px down, 539.2 px wide and with radius 54.6. The `max`
    // keeps a nearly square-cornered button from getting a negative radius.
    Image* gloss = Box(face->transform(), "Gloss", kTop, {0, -size.y * 0.06f - glossH / 2},
                       {size.x - std::min(size.x, size.y) * 0.16f, glossH}, Color(1, 1, 1, 0.24f),
                       std::max(0.0f, radius - size.y * 0.08f));
    gloss->gradientBottom = Color(1, 1, 1, 0.25f);
    // Made with no size and then stretched over the face, so captions are laid out against the
    // face and not against the lip.
    RectTransform* content = Node(face->transform(), "Content", kCentre, {0, 0}, {0, 0});
    content->Stretch();
    rect->gameObject().AddComponent<engine::ui::Button>()->Bind(handler, std::move(onClick));
    // Hands out the object that holds the lip, face and caption, so that one `SetActive` hides or
    // shows the whole button.
    if (root) *root = &rect->gameObject();
    return content->transform();
}

/// A pill button with a shadowed white caption.
void TextButton(Transform& parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
                const Look& look, const std::string& text, float px, const std::string& handler,
                std::function<void()> onClick) {
    // A radius of half the height rounds the ends fully: 65 for a height of 130. The caption is 40
    // px narrower than the button, 20 on each side.
    Transform& content = Button(parent, name, anchor, pos, size, look, size.y / 2, handler, std::move(onClick));
    Shadowed(*Label(content, "Caption", text, kCentre, {0, 2}, {size.x - 40, size.y}, px), 3);
}

// The buttons act on whichever network is installed when they are pressed:
// the view may outlive the network that built it.
void ClickShown() {
    // Shared by INSTALL and OPEN: the network itself decides whether the tap counts for the advert
    // on screen or for the banner. With no local network installed the press does nothing.
    if (auto* net = InstalledLocalAdNetwork()) net->Click();
}
void CloseShown() {
    if (auto* net = InstalledLocalAdNetwork()) net->Close();
}

// Builds the full-screen advert once and stores in `screen` the parts that `AdvertScreen::Update`
// changes each frame. The title, the count and the fill amounts set up here are just starting
// values that Update overwrites while an advert shows.
void BuildAdvert(engine::World& world, AdvertScreen& screen) {
    GameObject* root = Screen(world, "Advert", AdvertScreen::kAdvertOrder);
    screen.AdvertCanvas = root->GetComponent<engine::ui::Canvas>();
    Transform& t = root->transform();
    Image* back = Box(t, "Background", kCentre, {0, 0}, {0, 0}, Color::Hex(0x101826), 0, Color::Hex(0x3a1c5c));
    back->rectTransform()->Stretch();
    // The backdrop fills the screen and takes raycasts, so a tap beside the buttons does not fall
    // through to what lies under the advert.
    back->raycastTarget = true;

    Label(t, "Sponsor", "SPONSORED", kTop, {0, -110}, {600, 50}, 34, Color(1, 1, 1, 0.6f));
    screen.Title = Label(t, "Title", "ADVERTISEMENT", kTop, {0, -180}, {1000, 80}, 60);
    // The "creative": a made-up game poster from shapes.
    Image* poster = Box(t, "Poster", kCentre, {0, 120}, {860, 900}, Color::Hex(0x48c6ef), 60, Color::Hex(0x6f86d6));
    poster->shadow = 40;
    Transform& p = poster->transform();
    const unsigned colours[] = {0xffd54f, 0xff6f91, 0x9ccc65, 0xb07cd8, 0x4fc3f7, 0xffa94d};
    for (int i = 0; i < 6; ++i) {
        // Six 90 px gems at 100 px steps run from x = -250 to 250, which centres the row and
        // leaves 10 px gaps. The sine makes the row wavy: gem 0 sits at y = -200, gem 1 at about
        // -149.5.
        float x = -250.0f + 100.0f * static_cast<float>(i);
        float y = -200.0f + 60.0f * std::sin(static_cast<float>(i));
        Box(p, "Gem", kCentre, {x, y}, {90, 90}, Color::Hex(colours[i]), 24, Color::Hex(0xffffff, 0.6f));
    }
    Text* name = Label(p, "Name", "GEM TOWER", kCentre, {0, 200}, {800, 150}, 120);
    name->outlineColor = Color::Hex(0x1b2157);
    name->outlineWidth = 8;
    Label(p, "Line", "Play free today!", kCentre, {0, 60}, {800, 70}, 52);
    TextButton(t, "LearnMore", kBottom, {0, 330}, {560, 130}, kGreen, "INSTALL", 60, "OnAdvertClicked", ClickShown);

    Image* track = Box(t, "ProgressTrack", kBottom, {0, 200}, {860, 24}, Color(1, 1, 1, 0.2f), 12);
    // The fill is as large as its track and is cut by `fillAmount`, not resized: 2 s into an 8 s
    // video gives 0.25, or 215 of the 860 px.
    Image* fill = Box(track->transform(), "Fill", kCentre, {0, 0}, {860, 24}, kGold, 12);
    fill->fillMethod = engine::FillMethod::Horizontal;
    screen.Progress = fill;

    Image* clock = Box(t, "CountDownDisc", kTopLeft, {110, -110}, {110, 110}, Color(0, 0, 0, 0.45f), 55);
    clock->borderColor = Color(1, 1, 1, 0.7f);
    clock->borderWidth = 4;
    screen.CountDown = Label(clock->transform(), "CountDown", "5", kCentre, {0, 2}, {100, 100}, 54);
    // The ring's face is transparent, so its gold border is what shows; the radial fill lets
    // Update shorten that border as the time left shrinks.
    Image* ring = Box(clock->transform(), "Ring", kCentre, {0, 0}, {110, 110}, Color(0, 0, 0, 0), 55);
    ring->borderColor = kGold;
    ring->borderWidth = 8;
    ring->fillMethod = engine::FillMethod::Radial360;
    // The count and the ring are children of the disc, so switching this object off when time runs
    // out hides all three.
    screen.CountDownDisc = &clock->gameObject();
    screen.CountDownRing = ring;

    // The button's root goes to `screen.CloseButton`, which Update switches with `canClose`; a
    // press before then is prevented by the button being inactive.
    Transform& close = Button(t, "CloseAdvert", kTopRight, {-110, -110}, {110, 110}, kGlass, 55, "OnAdvertClose",
                              CloseShown, &screen.CloseButton);
    Label(close, "X", "\u2715", kCentre, {0, 2}, {110, 110}, 56);

    // The poster ends at y = -330 (120 less half of 900) and this badge starts at -410, so the two
    // do not overlap. Update shows it for a rewarded video that has run to its end.
    Image* earned = Box(t, "RewardEarned", kCentre, {0, -470}, {720, 120}, kGold, 60, kGoldDeep);
    earned->borderColor = kWhite;
    earned->borderWidth = 5;
    Shadowed(*Label(earned->transform(), "Text", "\u2714  REWARD EARNED", kCentre, {0, 2}, {680, 100}, 56), 3);
    screen.RewardEarned = &earned->gameObject();
}

// Builds the strip at the bottom, 150 px high, as a starting place; Update places it again by the
// banner's edge and `bannerHeight` while it shows. The contents hang from the strip's own anchors,
// so they move with it to the top or bottom.
void BuildBanner(engine::World& world, AdvertScreen& screen) {
    GameObject* root = Screen(world, "Banner", AdvertScreen::kBannerOrder);
    screen.BannerCanvas = root->GetComponent<engine::ui::Canvas>();
    Image* strip = Box(root->transform(), "Strip", kBottom, {0, 75}, {1080, 150}, Color::Hex(0xfafbff), 0,
                       Color::Hex(0xdfe5f5));
    // Keeps taps on the strip from reaching the game below. The strip itself has no handler: the
    // OPEN button is what reports a click.
    strip->raycastTarget = true;
    strip->shadow = 12;
    Transform& s = strip->transform();
    Image* tag = Box(s, "AdTag", kTopLeft, {40, -24}, {56, 32}, Color::Hex(0xffc83d), 6);
    Label(tag->transform(), "Text", "Ad", kCentre, {0, 1}, {56, 30}, 22, kInk);
    Box(s, "Icon", kLeft, {160, 0}, {100, 100}, Color::Hex(0x48c6ef), 24, Color::Hex(0x6f86d6));
    Label(s, "Line", "GEM TOWER  \u2022  Play free today!", kLeft, {520, 0}, {560, 70}, 38, kInk,
          engine::TextAlign::Left);
    TextButton(s, "Open", kRight, {-130, 0}, {200, 90}, kBlue, "OPEN", 40, "OnBannerClicked", ClickShown);
    screen.BannerStrip = strip->rectTransform();
}

}  // namespace

// Creates the driving component first, since both builders write their parts into it. Both
// canvases start disabled, so nothing appears until Update finds an advert or a loaded, visible
// banner. Building again for another scene replaces `onForeground`, so the network then calls the
// newest scene's callback.
void LocalAdNetwork::BuildView(engine::World& world, float bannerHeight, std::function<void()> foreground) {
    auto* screen = world.CreateObject("AdvertScreen")->AddComponent<AdvertScreen>();
    screen->bannerHeight = bannerHeight;
    BuildAdvert(world, *screen);
    BuildBanner(world, *screen);
    onForeground = std::move(foreground);
}

}  // namespace platform
