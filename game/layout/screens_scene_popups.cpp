// The home, pause and piggy bank pop-ups.

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/persistence/game_data.h"
#include "game/board/board_look.h"
#include "game/layout/screen_table.h"
#include "game/layout/screens_scene.h"
#include "game/layout/ui_widgets.h"
#include "game/screens/coin_holder.h"
#include "game/screens/light_effect.h"
#include "game/screens/piggy_bank_button.h"
#include "game/screens/state_home.h"
#include "game/screens/state_pause.h"
#include "game/screens/state_piggy_bank.h"
#include "game/audio_ui/button_tap_sound.h"
#include "game/audio_ui/toggle_button.h"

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

/// A round icon button with a caption under it.
W::ButtonParts RoundButton(Transform& parent, const std::string& name, Vec2 pos, const W::Style& s,
                           const std::string& caption, const std::string& handler,
                           std::function<void()> onClick) {
    W::ButtonParts b = W::MakeButton(parent, name, W::kCentre, pos, {150, 150}, s, 75, handler,
                                     std::move(onClick));
    Text* label = W::Label(b.rect->transform(), "Caption", caption, W::kBottom, {0, -40},
                           {180, 40}, 28, Color(1, 1, 1, 0.92f));
    W::Shadowed(*label, 2);
    return b;
}

void Sparkle(Transform& parent, engine::ui::Canvas* canvas, Vec2 pos, float size) {
    Text* star = W::Label(parent, "Sparkle", "\u2605", W::kCentre, pos, {size, size}, size,
                          Color::Hex(0xfff4b0));
    star->shrinkToFit = false;
    // Its twinkle alone need not redraw the screen sixty times a second.
    star->ambient = true;
    auto* fx = star->gameObject().AddComponent<LightEffect>();
    fx->_rect = star->rectTransform();
    fx->_canvas = canvas;
    fx->randomRange = 30;
}

/// A shopping bag: a handle ring behind a rounded body with a coin on it.
void BagIcon(Transform& parent, Vec2 pos, float s) {
    RectTransform* icon = W::Node(parent, "BagIcon", W::kCentre, pos, {s, s});
    Transform& t = icon->transform();
    Image* handle = W::Box(t, "Handle", W::kCentre, {0, 0.26f * s}, {0.44f * s, 0.44f * s},
                           Color(0, 0, 0, 0), 0.22f * s);
    handle->borderColor = W::kWhite;
    handle->borderWidth = 0.08f * s;
    W::Box(t, "Body", W::kCentre, {0, -0.1f * s}, {0.76f * s, 0.62f * s}, W::kWhite, 0.12f * s,
           Color::Hex(0xe8ecf8));
    W::Coin(t, "Coin", W::kCentre, {0, -0.12f * s}, 0.36f * s);
}

/// One picture of a switch: the pill in its colour with the knob on its side
/// and the state's word on the other.
engine::GameObject* SwitchPicture(Transform& status, const std::string& name, bool on) {
    Image* track = W::Box(status, name, W::kCentre, {0, 0}, {164, 78},
                          on ? Color::Hex(0x4cd964) : Color::Hex(0xb8bfd6), 39,
                          on ? Color::Hex(0x40b855) : Color::Hex(0x9ca3b6));
    track->borderColor = Color(0, 0, 0, 0.08f);
    track->borderWidth = 3;
    // The word sits on the side the knob leaves free.
    float knobX = on ? 42.0f : -42.0f;
    W::Label(track->transform(), "State", on ? "ON" : "OFF", W::kCentre, {-knobX * 0.7f, 1},
             {80, 40}, 26);
    Image* knob = W::Box(track->transform(), "Knob", W::kCentre, {knobX, 0}, {64, 64}, W::kWhite,
                         32, Color::Hex(0xe6ebf5));
    knob->shadow = 6;
    return &track->gameObject();
}

/// A labelled row with an on/off switch bound to one stored setting; the
/// whole row is the button.
template <class Toggle>
Toggle* SwitchRow(Transform& card, const std::string& name, Vec2 pos, const std::string& icon,
                  const std::string& caption, const std::string& handler,
                  std::function<void()> onClick) {
    W::ButtonParts row = W::MakeButton(card, name, W::kCentre, pos, {680, 118}, W::kLight, 36,
                                       handler, std::move(onClick));
    Transform& c = *row.content;
    Image* disc = W::Box(c, "IconDisc", W::kLeft, {66, 0}, {80, 80}, Color::Hex(0x8f7dff), 40,
                         Color::Hex(0x6a4fe0));
    W::Label(disc->transform(), "Icon", icon, W::kCentre, {0, 2}, {80, 80}, 46);
    W::Label(c, "Caption", caption, W::kLeft, {270, 2}, {300, 70}, 44, W::kInk,
             engine::TextAlign::Left);
    RectTransform* status = W::Node(c, "Status", W::kRight, {-110, 0}, {164, 78});
    engine::GameObject* onPicture = SwitchPicture(status->transform(), "On", true);
    engine::GameObject* offPicture = SwitchPicture(status->transform(), "Off", false);
    auto* toggle = row.rect->gameObject().AddComponent<Toggle>();
    toggle->status = status;
    toggle->onSprite = onPicture;
    toggle->offSprite = offPicture;
    toggle->UpdateStatus();  // the pictures were made after the toggle could show them
    return toggle;
}

GameState* BuildHome(ScreenBuild& b) {
    GameObject* root = W::Screen(b.world, "Home");
    Transform& t = root->transform();
    auto* home = root->AddComponent<StateHome>();
    home->_canvasGroup = root->GetComponent<engine::ui::CanvasGroup>();
    home->background = W::Backdrop(t, 0.8f);
    auto* canvas = root->GetComponent<engine::ui::Canvas>();

    RectTransform* panel = W::Node(t, "Panel", W::kCentre, {0, -30}, {1000, 1400});
    home->moveablePanel = panel;
    Transform& p = panel->transform();

    // The logo: a row of cubes over the name.
    const auto colors = BoardLook::DefaultColors();
    const char* numbers[] = {"2", "4", "8", "16"};
    for (int i = 0; i < 4; ++i) {
        float x = -240 + 160.0f * static_cast<float>(i);
        float y = 500 + (i % 2 == 0 ? 0.0f : 22.0f);
        Image* cube = W::CubeTile(p, "LogoCube", W::kCentre, {x, y}, 128,
                                  colors[static_cast<size_t>(i)].Block, numbers[i]);
        // The logo's cubes are toys: a tap knocks them like a landing cube.
        cube->raycastTarget = true;
        cube->gameObject().AddComponent<ButtonTapSound>();
    }
    Text* title = W::Label(p, "Title", "PELLIX", W::kCentre, {-70, 320}, {680, 190}, 160);
    title->outlineColor = Color::Hex(0x1b2157);
    title->outlineWidth = 8;
    W::Shadowed(*title, 10);
    Image* badge = W::Box(p, "Badge3D", W::kCentre, {352, 336}, {160, 104}, W::kGold, 30,
                          W::kGoldDeep);
    badge->borderColor = W::kWhite;
    badge->borderWidth = 5;
    badge->shadow = 14;
    Text* three = W::Label(badge->transform(), "Text", "3D", W::kCentre, {0, 2}, {140, 96}, 74);
    three->outlineColor = Color::Hex(0xa35a00);
    three->outlineWidth = 4;
    W::Label(p, "Tagline", "AIM  \u2022  SHOOT  \u2022  MERGE", W::kCentre, {0, 205}, {800, 60},
             38, Color(1, 1, 1, 0.8f));
    Sparkle(p, canvas, {-380, 430}, 60);
    Sparkle(p, canvas, {420, 250}, 48);
    Sparkle(p, canvas, {-300, 220}, 40);

    W::ButtonParts play = W::MakeButton(p, "PlayButton", W::kCentre, {0, -75}, {620, 190},
                                        W::kGreen, 95, "OnPlayClick", [home] { home->OnPlayClick(); });
    Text* playText = W::Label(*play.content, "Caption", "\u25b6  PLAY", W::kCentre, {0, 4},
                              {560, 150}, 92);
    W::Shadowed(*playText, 5);
    home->PlayCaption = playText;
    Text* stored = W::Label(p, "StoredScore", "SCORE 0", W::kCentre, {0, -215}, {560, 56}, 40,
                            Color(1, 1, 1, 0.9f));
    W::Shadowed(*stored, 3);
    stored->gameObject().SetActive(false);
    home->StoredScore = stored;

    W::ButtonParts shop = RoundButton(p, "ShopButton", {-340, -350}, W::kOrange, "SHOP",
                                      "OnShopClicked", [home] { home->OnShopClicked(); });
    BagIcon(*shop.content, {0, -2}, 92);

    Image* bestPill = W::Box(p, "BestPill", W::kCentre, {0, 105}, {420, 76},
                             Color(0.02f, 0.04f, 0.16f, 0.45f), 38);
    bestPill->borderColor = Color(1, 0.85f, 0.3f, 0.5f);
    bestPill->borderWidth = 3;
    Text* crown = W::Label(bestPill->transform(), "Crown", "\u265b", W::kLeft, {52, 3}, {60, 60},
                           44, W::kGold);
    W::Shadowed(*crown, 2);
    Text* bestValue = W::Label(bestPill->transform(), "BestScore", "BEST 0", W::kCentre, {26, 2},
                               {300, 64}, 40, W::kGold);
    W::Shadowed(*bestValue, 2);
    home->BestScore = bestValue;
    home->BestPill = &bestPill->gameObject();
    W::ButtonParts freeCoins = RoundButton(p, "FreeCoinButton", {-170, -350}, W::kBlue, "FREE",
                                           "OnFreeCoinClicked",
                                           [home] { home->OnFreeCoinClicked(); });
    W::Coin(*freeCoins.content, "Coin", W::kCentre, {0, 8}, 76);
    Image* tag = W::Box(*freeCoins.content, "VideoTag", W::kCentre, {0, -44}, {104, 42},
                        Color::Hex(0xef4b4b), 21);
    tag->borderColor = W::kWhite;
    tag->borderWidth = 3;
    W::Label(tag->transform(), "Text", "\u25b6 +100", W::kCentre, {0, 1}, {96, 36}, 24);

    RectTransform* piggyIcon = nullptr;
    RectTransform* piggySlot = nullptr;
    home->PiggyBankButton = ScreensScene::BuildPiggyButton(p, W::kCentre, {0, -350}, {150, 150}, W::kLight,
                                             75, 100, 22, "OnPiggyBankClick", [home] { home->OnPiggyBankClick(); },
                                             &piggyIcon, &piggySlot);
    W::Label(home->PiggyBankButton->transform(), "Caption", "PIGGY", W::kBottom, {0, -40},
             {180, 40}, 28, Color(1, 1, 1, 0.92f));

    W::ButtonParts ranks = RoundButton(p, "LeaderboardButton", {170, -350}, W::kPurple, "RANKS",
                                       "OnLeaderboardClicked",
                                       [home] { home->OnLeaderboardClicked(); });
    W::PodiumIcon(*ranks.content, {0, -4}, 88);
    W::ButtonParts mail = RoundButton(p, "MailButton", {340, -350}, W::kPink, "MAIL",
                                      "OnEmailUsClicked", [home] { home->OnEmailUsClicked(); });
    W::MailIcon(*mail.content, {0, 2}, 86);
    b.piggyButtons.push_back(home->PiggyBankButton);
    home->CoinHolder = ScreensScene::CornerCoinCounter(b, *home, [home] { home->OnShopClicked(); });
    return home;
}

GameState* BuildPause(ScreenBuild& b) {
    Transform* card = nullptr;
    auto* pause = ScreensScene::CardPopup<StatePause>(b.world, "Pause", {860, 1200}, "PAUSED",
                                                      W::kPurple, card);
    Transform& c = *card;
    ScreensScene::CloseCross(c, "OnCloseClicked", [pause] { pause->OnCloseClicked(); });

    pause->ButtonSound = SwitchRow<ButtonSound>(c, "SoundRow", {0, 400}, "\u266a", "Sound",
                                                "OnSoundClicked",
                                                [pause] { pause->OnSoundClicked(); });
    pause->ButtonVibrate = SwitchRow<ButtonVibrate>(c, "VibrateRow", {0, 262}, "\u2248",
                                                    "Vibration", "OnVibrateClicked",
                                                    [pause] { pause->OnVibrateClicked(); });

    struct Big {
        const char* name;
        const char* text;
        const W::Style* style;
        const char* handler;
        std::function<void()> fn;
    };
    const Big bigs[] = {
        {"ResumeButton", "\u25b6  RESUME", &W::kGreen, "OnCloseClicked",
         [pause] { pause->OnCloseClicked(); }},
        {"RestartButton", "\u21bb  RESTART", &W::kOrange, "OnRestartClicked",
         [pause] { pause->OnRestartClicked(); }},
        {"HomeButton", "\u2302  HOME", &W::kBlue, "OnHomeClicked",
         [pause] { pause->OnHomeClicked(); }},
    };
    float y = 100;
    for (const Big& big : bigs) {
        W::TextButton(c, big.name, W::kCentre, {0, y}, {640, 136}, *big.style, big.text, 60,
                      big.handler, big.fn);
        y -= 166;
    }
    W::ButtonParts ranks = W::MakeButton(c, "LeaderboardButton", W::kCentre, {-100, -420},
                                         {124, 124}, W::kPurple, 62, "LeaderBoardClicked",
                                         [pause] { pause->LeaderBoardClicked(); });
    W::PodiumIcon(*ranks.content, {0, -4}, 74);
    W::Label(ranks.rect->transform(), "Caption", "RANKS", W::kBottom, {0, -34}, {180, 36}, 28,
             W::kInkSoft);
    W::ButtonParts mail = W::MakeButton(c, "MailButton", W::kCentre, {100, -420}, {124, 124},
                                        W::kPink, 62, "MailUsClicked",
                                        [pause] { pause->MailUsClicked(); });
    W::MailIcon(*mail.content, {0, 2}, 72);
    W::Label(mail.rect->transform(), "Caption", "MAIL US", W::kBottom, {0, -34}, {180, 36}, 28,
             W::kInkSoft);
    return pause;
}

GameState* BuildPiggyBank(ScreenBuild& b) {
    Transform* card = nullptr;
    auto* bank = ScreensScene::CardPopup<StatePiggyBank>(b.world, "PiggyBank", {880, 1160},
                                                         "PIGGY BANK", W::kPink, card);
    auto* canvas = bank->gameObject().GetComponent<engine::ui::Canvas>();
    Transform& c = *card;
    ScreensScene::CloseCross(c, "OnCloseClicked", [bank] { bank->OnCloseClicked(); });

    // The picture: a pink piggy while filling, a golden one on a pile of coins when full.
    Image* halo = W::Box(c, "Halo", W::kCentre, {0, 250}, {420, 420}, Color::Hex(0xfff0f6), 210,
                         Color::Hex(0xffd6e7));
    halo->borderColor = Color(1, 1, 1, 0.9f);
    halo->borderWidth = 6;
    RectTransform* notFull = W::Node(c, "PiggyBankNotFull", W::kCentre, {0, 250}, {420, 420});
    W::PiggyIcon(notFull->transform(), "Piggy", W::kCentre, {0, 0}, 340);
    RectTransform* full = W::Node(c, "PiggyBankFull", W::kCentre, {0, 250}, {420, 420});
    for (int i = 0; i < 5; ++i)
        W::Coin(full->transform(), "PileCoin", W::kCentre,
                {-120.0f + 60.0f * static_cast<float>(i), -150.0f + (i % 2 == 0 ? 0.0f : 12.0f)}, 76);
    W::PiggyIcon(full->transform(), "Piggy", W::kCentre, {0, 20}, 320, Color::Hex(0xffe27a),
                 Color::Hex(0xf5a30b));
    bank->PiggyBankNotFull = &notFull->gameObject();
    bank->PiggyBankFull = &full->gameObject();
    Sparkle(c, canvas, {-210, 420}, 54);
    Sparkle(c, canvas, {230, 400}, 40);

    // The amount on a bar with the 1500 mark.
    W::Label(c, "Saved", "COINS SAVED", W::kCentre, {0, -10}, {600, 50}, 34, W::kInkSoft);
    Image* track = W::Box(c, "ProgressTrack", W::kCentre, {0, -80}, {700, 76},
                          Color::Hex(0x2b3563), 38, Color::Hex(0x3d4880));
    track->shadow = 6;
    Image* fill = W::Box(track->transform(), "ImageProgress", W::kCentre, {0, 0}, {688, 64},
                         Color::Hex(0xffe27a), 32, Color::Hex(0xf5a30b));
    fill->fillMethod = engine::FillMethod::Horizontal;
    bank->ImageProgress = fill;
    W::Box(track->transform(), "ReadyMark", W::kCentre, {700 * 0.25f, 0}, {6, 76},
           Color(1, 1, 1, 0.75f), 3);
    Text* amount = W::Label(track->transform(), "TextProgress", "0", W::kCentre, {0, 2}, {300, 70},
                            48);
    amount->outlineColor = Color::Hex(0x2b3563);
    amount->outlineWidth = 4;
    bank->TextProgress = amount;
    W::Label(c, "Min", "0", W::kCentre, {-330, -146}, {100, 40}, 28, W::kInkSoft);
    W::Label(c, "Mark", "1500", W::kCentre, {175, -146}, {120, 40}, 28, W::kInkSoft);
    W::Label(c, "Max", "2000", W::kCentre, {330, -146}, {120, 40}, 28, W::kInkSoft);

    RectTransform* notFullPart = W::Node(c, "NotFullPart", W::kCentre, {0, -250}, {760, 140});
    W::Label(notFullPart->transform(), "Line1", "Coin cubes drop coins in here.", W::kCentre,
             {0, 30}, {740, 56}, 38, W::kInk);
    W::Label(notFullPart->transform(), "Line2", "Save 1500 to unlock it!", W::kCentre, {0, -30},
             {740, 56}, 38, Color::Hex(0xe0457f));
    RectTransform* fullPart = W::Node(c, "FullPart", W::kCentre, {0, -250}, {760, 160});
    W::Label(fullPart->transform(), "Caption", "Ready! It empties in", W::kCentre, {0, 48},
             {740, 50}, 36, W::kInk);
    Image* clock = W::Box(fullPart->transform(), "ClockPill", W::kCentre, {0, -30}, {520, 92},
                          Color::Hex(0x2b3563), 46, Color::Hex(0x3d4880));
    Text* count = W::Label(clock->transform(), "TextCountDown", "00:00:00:00", W::kCentre, {0, 2},
                           {480, 80}, 56, W::kGold);
    bank->TextCountDown = count;
    bank->NotFullPart = &notFullPart->gameObject();
    bank->FullPart = &fullPart->gameObject();

    W::TextButton(c, "OkButton", W::kBottom, {0, 110}, {440, 128}, W::kGreen, "GOT IT", 56,
                  "OnCloseClicked", [bank] { bank->OnCloseClicked(); });
    return bank;
}

}  // namespace

const ScreenRow& HomeRow() {
    static const ScreenRow row{{"Home", true,
                                {"OnPlayClick", "OnShopClicked", "OnFreeCoinClicked",
                                 "OnPiggyBankClick", "OnLeaderboardClicked", "OnEmailUsClicked"}},
                               &BuildHome};
    return row;
}

const ScreenRow& PauseRow() {
    static const ScreenRow row{{"Pause", true,
                                {"OnCloseClicked", "OnRestartClicked", "OnHomeClicked",
                                 "OnSoundClicked", "OnVibrateClicked", "MailUsClicked",
                                 "LeaderBoardClicked"}},
                               &BuildPause};
    return row;
}

const ScreenRow& PiggyBankRow() {
    static const ScreenRow row{{"PiggyBank", true, {"OnCloseClicked"}}, &BuildPiggyBank};
    return row;
}

}  // namespace pellix
