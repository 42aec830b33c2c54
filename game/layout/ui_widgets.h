#pragma once
/// Building blocks of the game's screens, drawn from shapes and text only
/// (there are no image assets): nodes, boxes, labels, buttons with a lip and
/// a gloss, cards with a title ribbon, and icons (coin, pause bars, hammer,
/// piggy bank, diamond, podium, envelope). Positions are reference px from an
/// anchor of the parent, y up, like `RectTransform::Place`.

#include <functional>
#include <string>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace pellix {

class GButton;
class GButtonRealShadowHelper;

class UiWidgets {
public:
    using Vec2 = engine::Vec2;
    using Color = engine::Color;

    // ---- Palette -------------------------------------------------------------
    static constexpr Color kWhite{1, 1, 1, 1};
    static constexpr Color kInk = Color::Hex(0x2b3563);
    static constexpr Color kInkSoft = Color::Hex(0x6b76a3);
    static constexpr Color kGold = Color::Hex(0xffc83d);
    static constexpr Color kGoldDeep = Color::Hex(0xf29a0b);
    static constexpr Color kShadow{0.02f, 0.03f, 0.12f, 0.45f};

    // ---- Anchors ---------------------------------------------------------------
    static constexpr Vec2 kCentre{0.5f, 0.5f};
    static constexpr Vec2 kTop{0.5f, 1};
    static constexpr Vec2 kBottom{0.5f, 0};
    static constexpr Vec2 kTopLeft{0, 1};
    static constexpr Vec2 kTopRight{1, 1};
    static constexpr Vec2 kLeft{0, 0.5f};
    static constexpr Vec2 kRight{1, 0.5f};

    struct Style {
        Color top, bottom, lip;
        Color border{0, 0, 0, 0};
        Color text{1, 1, 1, 1};
    };
    static const Style kGreen, kOrange, kBlue, kPink, kPurple, kRed, kGlass, kLight;

    /// A screen: a root object with a full-layout rectangle, its own canvas
    /// (disabled until opened) and a canvas group.
    static engine::GameObject* Screen(engine::World& world, const std::string& name);
    /// A dimming, touch-eating backdrop over everything below the screen.
    static engine::ui::Image* Backdrop(engine::Transform& screen, float alpha = 0.72f);

    /// An empty element.
    static engine::ui::RectTransform* Node(engine::Transform& parent, const std::string& name,
                                           Vec2 anchor, Vec2 pos, Vec2 size);
    /// An element filling its parent.
    static engine::ui::RectTransform* Fill(engine::Transform& parent, const std::string& name);
    static engine::ui::Image* Box(engine::Transform& parent, const std::string& name, Vec2 anchor,
                                  Vec2 pos, Vec2 size, Color color, float radius = 0,
                                  Color bottom = {0, 0, 0, 0});
    static engine::ui::Text* Label(engine::Transform& parent, const std::string& name,
                                   const std::string& text, Vec2 anchor, Vec2 pos, Vec2 size,
                                   float px, Color color = kWhite,
                                   engine::TextAlign align = engine::TextAlign::Center);
    /// White type with a soft drop shadow, for text over the game.
    static void Shadowed(engine::ui::Text& text, float drop = 4);

    struct ButtonParts {
        engine::ui::Button* button = nullptr;
        engine::ui::RectTransform* rect = nullptr;
        /// Where icons and captions go; fills the face.
        engine::Transform* content = nullptr;
        engine::ui::Image* face = nullptr;
        /// The press: the face sinks onto the lip, with the click sound and a
        /// light haptic (switch `canPlaySoundActive` / `canVibrate` off here).
        GButton* feel = nullptr;
        GButtonRealShadowHelper* shadowHelper = nullptr;
    };
    /// A pressable pill or rounded box with a darker lip under it and a
    /// gloss on top, bound to a named handler. It sinks, clicks and taps
    /// under the finger (see `AddButtonFeel`).
    static ButtonParts MakeButton(engine::Transform& parent, const std::string& name, Vec2 anchor,
                                  Vec2 pos, Vec2 size, const Style& style, float radius,
                                  const std::string& handler, std::function<void()> onClick);
    /// Gives a button built by hand the press of `MakeButton`: `face` sinks by
    /// `sink` reference px while held and `shadow`'s drop shadow goes.
    static void AddButtonFeel(ButtonParts& parts, float sink, engine::ui::Image* shadow);
    /// A button with a centred caption.
    static ButtonParts TextButton(engine::Transform& parent, const std::string& name, Vec2 anchor,
                                  Vec2 pos, Vec2 size, const Style& style, const std::string& text,
                                  float px, const std::string& handler,
                                  std::function<void()> onClick);

    /// A light card with a soft shadow and a coloured title ribbon across its
    /// top edge; returns the card (anchored at its parent's centre).
    static engine::ui::RectTransform* Card(engine::Transform& parent, const std::string& name,
                                           Vec2 size, const std::string& title, const Style& ribbon);

    // ---- Icons (square of side `s` unless said otherwise) -----------------------
    /// A gold coin of diameter `d` with a "$"; the root image is the coin body.
    static engine::ui::Image* Coin(engine::Transform& parent, const std::string& name, Vec2 anchor,
                                   Vec2 pos, float d);
    static engine::ui::RectTransform* PauseIcon(engine::Transform& parent, Vec2 pos, float s);
    static engine::ui::RectTransform* HammerIcon(engine::Transform& parent, Vec2 pos, float s);
    /// A piggy bank facing right; its "Slot" child is the coin slot.
    static engine::ui::RectTransform* PiggyIcon(engine::Transform& parent, const std::string& name,
                                                Vec2 anchor, Vec2 pos, float s,
                                                Color body = Color::Hex(0xff9ec4),
                                                Color bodyBottom = Color::Hex(0xf0679d));
    static engine::ui::RectTransform* PodiumIcon(engine::Transform& parent, Vec2 pos, float s);
    static engine::ui::RectTransform* MailIcon(engine::Transform& parent, Vec2 pos, float s);
    /// A cube face like the board's: rounded square, lip, gloss and number.
    static engine::ui::Image* CubeTile(engine::Transform& parent, const std::string& name,
                                       Vec2 anchor, Vec2 pos, float s, Color color,
                                       const std::string& number, engine::ui::Text** numberOut = nullptr);
    /// A small round counter badge.
    static engine::ui::Text* Badge(engine::Transform& parent, const std::string& name, Vec2 anchor,
                                   Vec2 pos, float d, const Style& style, const std::string& text);
};

}  // namespace pellix
