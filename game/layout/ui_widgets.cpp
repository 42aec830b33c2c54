/*
 * Builds the game's widgets as small trees of engine objects. Apart from the screen root, every
 * element is made by Node, to which Box adds an image and Label a text. The larger widgets stack
 * these in creation order, with lips and shadows first and glosses and captions last, so moving a
 * call changes what covers what. Buttons are assembled by MakeButton, which hands its parts to
 * AddButtonFeel at the end. Most sizes are fractions of one given size, so a widget keeps its
 * proportions when scaled.
 */
#include "game/layout/ui_widgets.h"

#include <algorithm>

#include "engine/ui/canvas.h"
#include "game/audio_ui/gbutton.h"
#include "game/audio_ui/gbutton_real_shadow_helper.h"

namespace pellix {

using engine::Color;
using engine::Transform;
using engine::Vec2;
using engine::ui::Image;
using engine::ui::RectTransform;
using engine::ui::Text;

namespace {
// Scales the three colour channels and leaves alpha alone, so a translucent colour stays as
// translucent. A `k` above 1 would brighten, and nothing clamps the result.
Color Darker(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
}  // namespace

// The values run top, bottom, lip, then border and text. Leaving out the last two gives no border
// and white text, which also earns a shadow in TextButton.
const UiWidgets::Style UiWidgets::kGreen{Color::Hex(0x7ee36f), Color::Hex(0x33b94a),
                                         Color::Hex(0x23873a)};
const UiWidgets::Style UiWidgets::kOrange{Color::Hex(0xffc46b), Color::Hex(0xf5862a),
                                          Color::Hex(0xc0601a)};
const UiWidgets::Style UiWidgets::kBlue{Color::Hex(0x6cc8ff), Color::Hex(0x2f86ea),
                                        Color::Hex(0x1f5db5)};
const UiWidgets::Style UiWidgets::kPink{Color::Hex(0xff9cc6), Color::Hex(0xf0609b),
                                        Color::Hex(0xbd3f75)};
const UiWidgets::Style UiWidgets::kPurple{Color::Hex(0x9d8bff), Color::Hex(0x6a4fe0),
                                          Color::Hex(0x4a35a8)};
const UiWidgets::Style UiWidgets::kRed{Color::Hex(0xff8a80), Color::Hex(0xef4b4b),
                                       Color::Hex(0xb53232)};
// The one style here with a visible border: its alpha of 0.28 passes the `border.a > 0` test in
// MakeButton.
const UiWidgets::Style UiWidgets::kGlass{Color(1, 1, 1, 0.2f), Color(1, 1, 1, 0.5f),
                                         Color(0.02f, 0.04f, 0.16f, 0.35f), Color(1, 1, 1, 0.28f)};
// The transparent border is spelled out only to reach the text colour after it. That colour is
// dark, so TextButton gives these captions no shadow.
const UiWidgets::Style UiWidgets::kLight{Color::Hex(0xffffff), Color::Hex(0xdde5f7),
                                         Color::Hex(0x98a6cc), {0, 0, 0, 0}, Color::Hex(0x2b3563)};

engine::GameObject* UiWidgets::Screen(engine::World& world, const std::string& name) {
    engine::GameObject* o = world.CreateObject(name);
    o->AddComponent<RectTransform>();
    auto* canvas = o->AddComponent<engine::ui::Canvas>();
    canvas->SetEnabled(false);
    o->AddComponent<engine::ui::CanvasGroup>();
    return o;
}

Image* UiWidgets::Backdrop(Transform& screen, float alpha) {
    // The zero size is a placeholder; Stretch on the next line makes the image fill the screen.
    Image* img = Box(screen, "Background", kCentre, {0, 0}, {0, 0}, Color::Hex(0x060a22, alpha));
    img->rectTransform()->Stretch();
    img->gradientBottom = Color::Hex(0x0d0720);
    img->raycastTarget = true;  // a tap beside the panel must not reach the board or the HUD
    return img;
}

// Takes the world from the parent's object, so builders need only a parent. The rectangle is
// placed here, and callers that want it to fill the parent call Stretch afterwards.
RectTransform* UiWidgets::Node(Transform& parent, const std::string& name, Vec2 anchor, Vec2 pos,
                               Vec2 size) {
    engine::GameObject* o = parent.gameObject().world().CreateObject(name, &parent);
    auto* rt = o->AddComponent<RectTransform>();
    rt->Place(anchor, pos, size);
    return rt;
}

RectTransform* UiWidgets::Fill(Transform& parent, const std::string& name) {
    RectTransform* rt = Node(parent, name, kCentre, {0, 0}, {0, 0});
    rt->Stretch();
    return rt;
}

Image* UiWidgets::Box(Transform& parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
                      Color color, float radius, Color bottom) {
    RectTransform* rt = Node(parent, name, anchor, pos, size);
    auto* img = rt->gameObject().AddComponent<Image>();
    img->color = color;
    img->radius = radius;
    img->gradientBottom = bottom;
    // Shapes ignore touches unless the caller turns this back on, as Backdrop, Card and MakeButton
    // do for one image each. Otherwise a gloss or an icon lying over a button would take the tap
    // meant for it.
    img->raycastTarget = false;
    return img;
}

Text* UiWidgets::Label(Transform& parent, const std::string& name, const std::string& text,
                       Vec2 anchor, Vec2 pos, Vec2 size, float px, Color color,
                       engine::TextAlign align) {
    RectTransform* rt = Node(parent, name, anchor, pos, size);
    auto* t = rt->gameObject().AddComponent<Text>();
    t->text = text;
    t->fontSize = px;
    t->color = color;
    t->alignment = align;
    return t;
}

void UiWidgets::Shadowed(Text& text, float drop) {
    text.shadowColor = Color(0.03f, 0.04f, 0.16f, 0.45f);
    text.shadowOffset = drop;
}

// The root carries the Button, with Lip and Face as sibling children. Because they are siblings,
// the face can sink while the lip stays where it is.
UiWidgets::ButtonParts UiWidgets::MakeButton(Transform& parent, const std::string& name,
                                             Vec2 anchor, Vec2 pos, Vec2 size, const Style& style,
                                             float radius, const std::string& handler,
                                             std::function<void()> onClick) {
    ButtonParts parts;
    parts.rect = Node(parent, name, anchor, pos, size);
    Transform& root = parts.rect->transform();
    // The lip is 7% of the height, held between 5 and 12 px: a height of 120 gives 8.4, 50 gives 5
    // instead of 3.5, and 200 gives 12 instead of 14. The same value is later the distance the
    // face sinks.
    float lip = std::clamp(size.y * 0.07f, 5.0f, 12.0f);
    Image* under = Box(root, "Lip", kCentre, {0, -lip}, size, style.lip, radius);
    under->shadow = std::min(16.0f, size.y * 0.12f);
    parts.face = Box(root, "Face", kCentre, {0, 0}, size, style.top, radius, style.bottom);
    // The face is the touch area, so the strip of lip showing below it does not take presses.
    parts.face->raycastTarget = true;
    if (style.border.a > 0) {
        parts.face->borderColor = style.border;
        parts.face->borderWidth = 3;
    }
    Transform& face = parts.face->transform();
    float glossH = size.y * 0.4f;
    // The gloss hangs from the face's top edge, hence the negative y. On a 460 by 120 button it is
    // 48 high, starts 7.2 below the edge and is 440.8 wide. Its corners are tighter than the
    // button's by 8% of the height, and the max keeps a square-cornered button from getting a
    // negative radius.
    Image* gloss = Box(face, "Gloss", kTop, {0, -size.y * 0.06f - glossH / 2},
                       {size.x - std::min(size.x, size.y) * 0.16f, glossH}, Color(1, 1, 1, 0.24f),
                       std::max(0.0f, radius - size.y * 0.08f));
    gloss->gradientBottom = Color(1, 1, 1, 0.25f);
    // Content is made after the gloss and inside the face, so captions and icons lie above the
    // shine and sink with the face.
    parts.content = &Fill(face, "Content")->transform();
    parts.button = parts.rect->gameObject().AddComponent<engine::ui::Button>();
    parts.button->Bind(handler, std::move(onClick));
    // Has to come last: AddButtonFeel reads `parts.button` and `parts.face`. The lip is passed as
    // the shadow image because it, not the face, carries the drop shadow.
    AddButtonFeel(parts, lip, under);
    return parts;
}

// `parts.button` must already be set, since the feel components are added to its object.
// `parts.face` may be null: then there is no graphic to sink and `isShadowLike` is off. Fills in
// `feel` and `shadowHelper` for the caller to adjust.
void UiWidgets::AddButtonFeel(ButtonParts& parts, float sink, Image* shadow) {
    engine::GameObject& o = parts.button->gameObject();
    parts.feel = o.AddComponent<GButton>();
    parts.feel->graphic = parts.face ? parts.face->rectTransform() : nullptr;
    parts.feel->isShadowLike = parts.feel->graphic != nullptr;
    // Down onto its own lip: further would show a gap above the face.
    parts.feel->yOffset = sink;
    parts.shadowHelper = o.AddComponent<GButtonRealShadowHelper>();
    parts.shadowHelper->shadow = shadow;
}

UiWidgets::ButtonParts UiWidgets::TextButton(Transform& parent, const std::string& name,
                                             Vec2 anchor, Vec2 pos, Vec2 size, const Style& style,
                                             const std::string& text, float px,
                                             const std::string& handler,
                                             std::function<void()> onClick) {
    // A radius of half the height rounds the ends fully, giving a pill.
    ButtonParts b = MakeButton(parent, name, anchor, pos, size, style, size.y / 2, handler,
                               std::move(onClick));
    // The caption box is 40 px narrower than the button, which keeps 20 px free at each end. A
    // button must therefore be wider than 40.
    Text* t = Label(*b.content, "Caption", text, kCentre, {0, 2}, {size.x - 40, size.y}, px,
                    style.text);
    // An exact comparison with white: a style whose text is even slightly tinted gets no shadow.
    if (style.text == kWhite) Shadowed(*t, 3);
    return b;
}

// Adds the layers from back to front: body, rim, then the ribbon with its lip, gloss and title.
// Callers put their own content on the returned card afterwards, so it lands above all of these.
RectTransform* UiWidgets::Card(Transform& parent, const std::string& name, Vec2 size,
                               const std::string& title, const Style& ribbon) {
    RectTransform* card = Node(parent, name, kCentre, {0, 0}, size);
    Transform& t = card->transform();
    Image* body = Box(t, "Body", kCentre, {0, 0}, size, Color::Hex(0xffffff),
                      56, Color::Hex(0xe6ebfa));
    body->shadow = 40;
    body->raycastTarget = true;  // taps on the card do not fall to the backdrop's handlers
    // The rim has a clear fill and draws only its border, over the edge of the body.
    Image* rim = Box(t, "Rim", kCentre, {0, 0}, size, Color(0, 0, 0, 0), 56);
    rim->borderColor = Color(1, 1, 1, 0.9f);
    rim->borderWidth = 4;
    // An empty title leaves out the whole ribbon, and `ribbon` is then not used.
    if (!title.empty()) {
        // The ribbon takes 70% of the card's width up to 620: a card 880 wide gets 616, one 1000
        // wide gets 620. It is centred on the card's top edge, so half of its 120 px height stands
        // above the card and needs free room there.
        Vec2 rs{std::min(size.x * 0.7f, 620.0f), 120};
        Box(t, "RibbonLip", kTop, {0, -8}, rs, ribbon.lip, rs.y / 2)->shadow = 14;
        Image* band = Box(t, "Ribbon", kTop, {0, 0}, rs, ribbon.top, rs.y / 2, ribbon.bottom);
        Box(band->transform(), "Gloss", kTop, {0, -30}, {rs.x - 40, 44}, Color(1, 1, 1, 0.22f),
            22)->gradientBottom = Color(1, 1, 1, 0.25f);
        Text* label = Label(band->transform(), "Title", title, kCentre, {0, 2}, {rs.x - 60, rs.y},
                            60);
        Shadowed(*label, 4);
    }
    return card;
}

// A radius of half the side turns the square box into a disc. The ring and the mark are children
// of the body, so moving or scaling the returned image takes the whole coin along.
Image* UiWidgets::Coin(Transform& parent, const std::string& name, Vec2 anchor, Vec2 pos, float d) {
    Image* body = Box(parent, name, anchor, pos, {d, d}, Color::Hex(0xffe27a), d / 2,
                      Color::Hex(0xf5a30b));
    body->borderColor = Color::Hex(0xc27c08);
    // The floor keeps the rim visible on small coins: a diameter of 110 gives 7.7, while 20 would
    // give 1.4 and gets 2.
    body->borderWidth = std::max(2.0f, d * 0.07f);
    Transform& t = body->transform();
    Image* ring = Box(t, "Ring", kCentre, {0, 0}, {d * 0.7f, d * 0.7f}, Color(0, 0, 0, 0), d * 0.35f);
    ring->borderColor = Color(1, 0.96f, 0.8f, 0.55f);
    ring->borderWidth = std::max(1.5f, d * 0.04f);
    Text* mark = Label(t, "Mark", "$", kCentre, {0, 0}, {d, d}, d * 0.56f, Color::Hex(0xa05f00));
    // Keeps the mark at its set 0.56 of the diameter, so its proportion is the same on coins of
    // different sizes.
    mark->shrinkToFit = false;
    return body;
}

RectTransform* UiWidgets::PauseIcon(Transform& parent, Vec2 pos, float s) {
    RectTransform* icon = Node(parent, "PauseIcon", kCentre, pos, {s, s});
    // With s = 100 the bars reach from 6 to 28 px on either side of the centre, leaving a gap of
    // 12 between them.
    for (float x : {-0.17f, 0.17f})
        Box(icon->transform(), "Bar", kCentre, {x * s, 0}, {0.22f * s, 0.66f * s}, kWhite,
            0.08f * s);
    return icon;
}

RectTransform* UiWidgets::HammerIcon(Transform& parent, Vec2 pos, float s) {
    RectTransform* icon = Node(parent, "HammerIcon", kCentre, pos, {s, s});
    Transform& t = icon->transform();
    // The handle runs from -0.5 s up to 0.16 s, and the head starts at 0.03 s. The overlap is
    // hidden because the head is made after it; in the other order the handle would show across
    // the head.
    Box(t, "Handle", kCentre, {0, -0.17f * s}, {0.2f * s, 0.66f * s}, Color::Hex(0xe0a564),
        0.08f * s, Color::Hex(0x8e5628));
    Image* head = Box(t, "Head", kCentre, {0, 0.2f * s}, {0.8f * s, 0.34f * s},
                      Color::Hex(0xf1f4fa), 0.09f * s, Color::Hex(0x8f9ab3));
    head->borderColor = Color::Hex(0x5d6783);
    head->borderWidth = std::max(1.5f, 0.035f * s);
    Box(head->transform(), "Band", kCentre, {0.22f * s, 0}, {0.08f * s, 0.34f * s},
        Color(0.2f, 0.24f, 0.35f, 0.35f));
    return icon;
}

RectTransform* UiWidgets::PiggyIcon(Transform& parent, const std::string& name, Vec2 anchor,
                                    Vec2 pos, float s, Color body, Color bodyBottom) {
    RectTransform* icon = Node(parent, name, anchor, pos, {s, s});
    Transform& t = icon->transform();
    // The limbs, outlines and slot are shades of `bodyBottom`, so they follow a recoloured pig.
    // The snout, nostrils and eye have fixed colours and do not.
    Color deep = Darker(bodyBottom, 0.86f);
    for (float x : {-0.24f, 0.18f})
        Box(t, "Leg", kCentre, {x * s, -0.3f * s}, {0.16f * s, 0.2f * s}, deep, 0.05f * s);
    Box(t, "Tail", kCentre, {-0.44f * s, 0.06f * s}, {0.12f * s, 0.12f * s}, deep, 0.06f * s);
    Box(t, "Ear", kCentre, {0.1f * s, 0.3f * s}, {0.2f * s, 0.2f * s}, deep, 0.06f * s);
    Image* trunk = Box(t, "Body", kCentre, {0, 0}, {0.86f * s, 0.62f * s}, body, 0.31f * s,
                       bodyBottom);
    trunk->borderColor = Darker(bodyBottom, 0.8f);
    trunk->borderWidth = std::max(1.5f, 0.03f * s);
    Box(t, "Shine", kCentre, {-0.12f * s, 0.17f * s}, {0.34f * s, 0.1f * s}, Color(1, 1, 1, 0.45f),
        0.05f * s);
    // Reaches from 0.33 s to 0.51 s while the body ends at 0.43 s, so the snout juts out on the
    // right and passes the icon's own square by 0.01 s.
    Image* snout = Box(t, "Snout", kCentre, {0.42f * s, -0.02f * s}, {0.18f * s, 0.24f * s},
                       Color::Hex(0xffc8dd), 0.08f * s, Color::Hex(0xf7a3c4));
    snout->borderColor = Darker(bodyBottom, 0.8f);
    snout->borderWidth = std::max(1.0f, 0.025f * s);
    for (float y : {0.05f, -0.07f})
        Box(t, "Nostril", kCentre, {0.43f * s, y * s}, {0.05f * s, 0.05f * s},
            Color::Hex(0x9c3d66), 0.025f * s);
    Box(t, "Eye", kCentre, {0.2f * s, 0.1f * s}, {0.09f * s, 0.09f * s}, Color::Hex(0x3c1d35),
        0.045f * s);
    Box(t, "Slot", kCentre, {-0.04f * s, 0.24f * s}, {0.28f * s, 0.06f * s},
        Darker(bodyBottom, 0.62f), 0.03f * s);
    return icon;
}

RectTransform* UiWidgets::PodiumIcon(Transform& parent, Vec2 pos, float s) {
    RectTransform* icon = Node(parent, "PodiumIcon", kCentre, pos, {s, s});
    Transform& t = icon->transform();
    struct Bar {
        float x, h;
    };
    // Each bar stands on the same floor at -0.36 s, because its centre is raised by half its
    // height: the middle one, 0.66 high, is centred at -0.03 and tops out at 0.3. Bars 0.27 wide
    // at steps of 0.3 leave a gap of 0.03 s.
    for (Bar b : {Bar{-0.3f, 0.42f}, Bar{0, 0.66f}, Bar{0.3f, 0.3f}})
        Box(t, "Step", kCentre, {b.x * s, (-0.36f + b.h / 2) * s}, {0.27f * s, b.h * s}, kWhite,
            0.05f * s);
    Label(t, "Star", "\u2605", kCentre, {0, 0.4f * s}, {0.4f * s, 0.3f * s}, 0.3f * s, kGold);
    return icon;
}

RectTransform* UiWidgets::MailIcon(Transform& parent, Vec2 pos, float s) {
    RectTransform* icon = Node(parent, "MailIcon", kCentre, pos, {s, s});
    // The envelope is a text character, not shapes, so its look depends on the font that draws it.
    Label(icon->transform(), "Glyph", "\u2709", kCentre, {0, 0}, {s, s}, s * 0.86f, kWhite);
    return icon;
}

// Returns the face, not the root that was placed. Recolouring the result is fine, but moving it
// would leave the lip behind; to move the tile, move the face's parent.
Image* UiWidgets::CubeTile(Transform& parent, const std::string& name, Vec2 anchor, Vec2 pos,
                           float s, Color color, const std::string& number, Text** numberOut) {
    RectTransform* root = Node(parent, name, anchor, pos, {s, s});
    Transform& t = root->transform();
    // Lip and shade are translucent darks, so the tile reads right whatever
    // colour the face is given later.
    Box(t, "Lip", kCentre, {0, -s * 0.07f}, {s, s}, Color(0.03f, 0.04f, 0.14f, 0.45f), s * 0.2f)
        ->shadow = s * 0.1f;
    Image* face = Box(t, "Face", kCentre, {0, 0}, {s, s}, color, s * 0.2f);
    // Centred 0.2 s above the bottom edge and 0.4 s high, so it darkens the lower 40% of the face.
    Box(face->transform(), "Shade", kBottom, {0, s * 0.2f}, {s, s * 0.4f},
        Color(0, 0, 0.1f, 0.12f), s * 0.2f);
    Box(face->transform(), "Gloss", kTop, {0, -s * 0.2f}, {s * 0.78f, s * 0.26f},
        Color(1, 1, 1, 0.28f), s * 0.12f)->gradientBottom = Color(1, 1, 1, 0.15f);
    Text* n = Label(face->transform(), "Number", number, kCentre, {0, 0}, {s * 0.86f, s}, s * 0.5f);
    Shadowed(*n, std::max(2.0f, s * 0.03f));
    // Set only when asked for; callers that never change the number can leave the argument out.
    if (numberOut) *numberOut = n;
    return face;
}

// Returns the text so the caller can update the count. The disc is the text's parent, which is
// what to hide or move when the badge as a whole changes.
Text* UiWidgets::Badge(Transform& parent, const std::string& name, Vec2 anchor, Vec2 pos, float d,
                       const Style& style, const std::string& text) {
    Image* disc = Box(parent, name, anchor, pos, {d, d}, style.top, d / 2, style.bottom);
    disc->borderColor = kWhite;
    disc->borderWidth = std::max(2.0f, d * 0.07f);
    disc->shadow = d * 0.12f;
    Text* t = Label(disc->transform(), "Value", text, kCentre, {0, 1}, {d * 0.86f, d}, d * 0.56f);
    Shadowed(*t, 2);
    return t;
}

}  // namespace pellix
