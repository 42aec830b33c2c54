/*
 * Builds the screens' object tree and wires it to the state machine. Build hands every table row's
 * builder one ScreenBuild, files the returned screens as states or pop-ups, lets the banner
 * clearance adopt them, and then adds the shield and the notices. The screen builders in turn call
 * back into the shared pieces here for cards, buttons and coin counters. Counters register
 * themselves through references to the state machine's own lists, so the state machine has to
 * exist before the first row is built.
 */
#include "game/layout/screens_scene.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "engine/preferences.h"
#include "game/audio_ui/ui_shifter.h"
#include "game/board/board_look.h"
#include "game/layout/ui_widgets.h"
#include "game/screens/banner_clearance.h"
#include "game/screens/coin_holder.h"
#include "game/screens/piggy_bank_button.h"
#include "game/screens/state_manager.h"
#include "game/screens/sign_in_notice.h"
#include "game/screens/store_notice.h"

namespace pellix {

using engine::Color;
using engine::GameObject;
using engine::Transform;
using engine::Vec2;
using engine::ui::RectTransform;
using W = UiWidgets;

namespace {

GameObject* BuildFlyingCoin(engine::World& world) {
    GameObject* o = world.CreateObject("FlyingCoin");
    // Switched off before its parts are added, so the recipe hands back a hidden coin and showing
    // it is left to the user of the recipe. The other two recipes do the same.
    o->SetActive(false);
    o->AddComponent<RectTransform>()->Place(W::kCentre, {0, 0}, {64, 64});
    W::Coin(o->transform(), "Body", W::kCentre, {0, 0}, 64);
    return o;
}

GameObject* BuildPiggyBankCoin(engine::World& world) {
    GameObject* o = world.CreateObject("PiggyBankCoin");
    o->SetActive(false);
    o->AddComponent<RectTransform>()->Place(W::kCentre, {0, 0}, {150, 150});
    // Made before the coin so that it lies behind it: at 190 against 150 it shows 20 all round,
    // and a radius of half its side makes it a circle.
    engine::ui::Image* glow = W::Box(o->transform(), "Glow", W::kCentre, {0, 0}, {190, 190},
                                     Color(1, 0.9f, 0.5f, 0.25f), 95);
    glow->gradientBottom = Color(1, 0.7f, 0.2f, 1);
    W::Coin(o->transform(), "Body", W::kCentre, {0, 0}, 150);
    return o;
}

GameObject* BuildDiamond(engine::World& world) {
    GameObject* o = world.CreateObject("Diamond");
    o->SetActive(false);
    o->AddComponent<RectTransform>()->Place(W::kCentre, {0, 0}, {48, 48});
    // The gem is a text glyph on the root itself, with no child object, so recolouring or resizing
    // it goes through this component.
    auto* gem = o->AddComponent<engine::ui::Text>();
    gem->text = "\u25c6";
    gem->fontSize = 50;
    gem->color = Color::Hex(0x6ff3ff);
    gem->outlineColor = Color::Hex(0xffffff);
    gem->outlineWidth = 3;
    gem->shrinkToFit = false;
    return o;
}

// These live for the whole run, so the pointers handed out below, and the one each coin counter
// keeps, stay valid.
const ObjectTemplate kFlyingCoin{"FlyingCoin", BuildFlyingCoin};
const ObjectTemplate kPiggyBankCoin{"PiggyBankCoin", BuildPiggyBankCoin};
const ObjectTemplate kDiamond{"Diamond", BuildDiamond};

}  // namespace

const ObjectTemplate* ScreensScene::FlyingCoinTemplate() { return &kFlyingCoin; }
const ObjectTemplate* ScreensScene::PiggyBankCoinTemplate() { return &kPiggyBankCoin; }
const ObjectTemplate* ScreensScene::DiamondTemplate() { return &kDiamond; }

StateManager* ScreensScene::Build(engine::World& world, GameManager* board) {
    // Must stay paired with EndBuild on every way out. Objects wake only after the outermost build
    // ends, which is why references such as the shield can be filled in late.
    world.BeginBuild();
    world.CreateObject("EventSystem")->AddComponent<engine::ui::UiSystem>();

    GameObject* managerObject = world.CreateObject("StateManager");
    auto* manager = managerObject->AddComponent<StateManager>();

    // Builders see this local list by reference, and it is gone when Build returns. A screen that
    // needs the colours later has to copy them.
    const std::vector<BlockColor> colors = BoardLook::DefaultColors();
    // The last two members refer to the state machine's own lists, so a counter or piggy button
    // added by a builder is registered there at once.
    ScreenBuild b{world, *manager, board, colors, manager->CoinHolders, manager->PiggyBankButtons};
    for (const ScreenRow* row : ScreenTable()) {
        // The entry's popup flag alone picks the list, and the table's order carries over into
        // each list.
        GameState* screen = row->build(b);
        (row->entry.popup ? manager->popups : manager->states).push_back(screen);
    }

    // Every screen keeps its content clear of a banner; the shield and the
    // notice stay over the whole screen.
    auto* clearance = managerObject->AddComponent<BannerClearance>();
    // Has to follow the row loop: only screens already in the two lists are adopted, and a screen
    // added later would need its own call.
    for (GameState* s : manager->states) clearance->Adopt(*s);
    for (GameState* s : manager->popups) clearance->Adopt(*s);

    GameObject* shield = W::Screen(world, "Shield");
    auto* shieldCanvas = shield->GetComponent<engine::ui::Canvas>();
    // The notices below sort one above this order, so they stay visible while the shield is up.
    shieldCanvas->sortingOrder = StateManager::kShieldOrder;
    shieldCanvas->SetEnabled(true);
    engine::ui::Image* cover = W::Box(shield->transform(), "Cover", W::kCentre, {0, 0}, {0, 0},
                                      Color(0, 0, 0, 0));
    // The box was made with no size of its own; stretching ties it to the whole canvas, whatever
    // the screen's shape.
    cover->rectTransform()->Stretch();
    manager->Shield = cover;

    BuildStoreNotice(world, engine::Preferences::Notice());
    BuildSignInNotice(world);
    world.EndBuild();
    return manager;
}

void ScreensScene::BuildStoreNotice(engine::World& world, const std::string& message) {
    // Always there: the store may have something to say later in the session
    // (a disk that fills), and the banner follows it.
    GameObject* o = W::Screen(world, StoreNotice::kObjectName);
    auto* canvas = o->GetComponent<engine::ui::Canvas>();
    canvas->sortingOrder = StateManager::kShieldOrder + 1;  // above everything, even the shield
    // The notice lies above everything, so without this its panel could swallow touches meant for
    // the screens below.
    o->GetComponent<engine::ui::CanvasGroup>()->blocksRaycasts = false;
    auto* notice = o->AddComponent<StoreNotice>();
    // The panel and its text share one anchor and offset; the text box is 60 narrower and 30
    // lower, which leaves a margin on all sides.
    W::Box(o->transform(), "Panel", W::kTop, {0, -150}, {1000, 230}, Color::Hex(0x2b3563, 0.94f), 28);
    notice->Message = W::Label(o->transform(), "Message", message, W::kTop, {0, -150}, {940, 200}, 34);
    notice->Canvas = canvas;
    // Comes last so that the label and the canvas are already set. The canvas is not switched on
    // here, so visibility is left to Show, also for an empty message.
    notice->Show(message);
}

void ScreensScene::BuildSignInNotice(engine::World& world) {
    GameObject* o = W::Screen(world, SignInNotice::kObjectName);
    auto* canvas = o->GetComponent<engine::ui::Canvas>();
    canvas->sortingOrder = StateManager::kShieldOrder + 1;
    // The canvas is on but the object is switched off at the end, so activating the object is
    // enough to bring the notice up.
    canvas->SetEnabled(true);
    o->GetComponent<engine::ui::CanvasGroup>()->blocksRaycasts = false;
    auto* notice = o->AddComponent<SignInNotice>();
    engine::ui::Image* pill = W::Box(o->transform(), "Panel", W::kTop, {0, -120}, {760, 110},
                                     Color::Hex(0xffffff, 0.97f), 55);
    pill->shadow = 14;
    // Boxes are placed by their centres, so the badge covers 24 to 100 from the pill's left edge
    // and the message box runs from 100 to 700 of its 760.
    W::Badge(pill->transform(), "Icon", W::kLeft, {62, 0}, 76, W::kGreen, "\u25b6");
    notice->Message = W::Label(pill->transform(), "Message", SignInNotice::kSignedIn, W::kLeft,
                               {400, 0}, {600, 80}, 36, W::kInk);
    o->SetActive(false);
}

// ---- Shared pieces ------------------------------------------------------------------

void ScreensScene::PlaceCard(GameState& popup, Vec2 cardSize, const std::string& title,
                             const UiWidgets::Style& ribbon, Transform*& card) {
    GameObject& root = popup.gameObject();
    // The group, the backdrop and the panel are the parts the pop-up itself works with once open,
    // so each pop-up built through here needs all three set. The backdrop is made before the card
    // so that it lies behind it.
    popup._canvasGroup = root.GetComponent<engine::ui::CanvasGroup>();
    popup.background = W::Backdrop(root.transform());
    RectTransform* panel = W::Card(root.transform(), "Panel", cardSize, title, ribbon);
    popup.moveablePanel = panel;
    // The caller gets the panel that slides, so whatever it adds to the card moves along.
    card = &panel->transform();
}

// The handler name is only a label for the binding; the call itself goes to onClick, and the two
// must be kept in step by the caller.
W::ButtonParts ScreensScene::CloseCross(Transform& card, const std::string& handler,
                                        std::function<void()> onClick) {
    W::ButtonParts close = W::MakeButton(card, "CloseButton", W::kTopRight, {-20, -20},
                                         {100, 100}, W::kRed, 50, handler, std::move(onClick));
    W::Label(*close.content, "X", "\u2715", W::kCentre, {0, 2}, {100, 100}, 50);
    return close;
}

W::ButtonParts ScreensScene::QuietButton(Transform& card, Vec2 pos, const std::string& text,
                                         const std::string& handler,
                                         std::function<void()> onClick) {
    // The object is called "NoThanksButton" whatever text it shows, so tell such buttons apart by
    // their handler, not by object name.
    return W::TextButton(card, "NoThanksButton", W::kCentre, pos, {440, 104}, W::kLight, text, 40,
                         handler, std::move(onClick));
}

CoinHolder* ScreensScene::CornerCoinCounter(ScreenBuild& b, GameState& screen,
                                            std::function<void()> shop) {
    // The callback is handed on by move; an empty one passes through as empty and gives a counter
    // without a shop button.
    CoinHolder* holder = BuildCoinCounter(screen.transform(), std::move(shop));
    // Level with the HUD's counter, which clears a notch the same way.
    screen.gameObject().AddComponent<UIShifter>()->uiNeedShift = {CoinCounterRect(*holder)};
    b.coinHolders.push_back(holder);
    return holder;
}

// Builds two levels: a root that carries the position and the fade group, and a pill inside it
// that carries the component. The returned holder sits on the pill, so to move the counter use
// CoinCounterRect, which gives the root.
CoinHolder* ScreensScene::BuildCoinCounter(Transform& screen, std::function<void()> shop) {
    // Flying coins start at the centre of the counter's parent: this holder.
    // Placed 20 px high: the screen's shifter brings it down clear of the edge or a notch.
    RectTransform* root = W::Node(screen, "CoinHolderRoot", W::kTopRight, {-190, -94}, {310, 100});
    // On the root, so that one alpha covers the pill, the coin, the balance and the shop button
    // together.
    auto* group = root->gameObject().AddComponent<engine::ui::CanvasGroup>();
    engine::ui::Image* pill = W::Box(root->transform(), "CoinHolder", W::kCentre, {0, 0},
                                     {310, 100}, Color(0.02f, 0.04f, 0.16f, 0.42f), 50);
    pill->borderColor = Color(1, 1, 1, 0.16f);
    pill->borderWidth = 3;
    pill->raycastTarget = true;  // a tap on the counter is not a shot
    auto* holder = pill->gameObject().AddComponent<CoinHolder>();
    holder->Group = group;
    engine::ui::Image* icon = W::Coin(pill->transform(), "CoinIcon", W::kLeft, {46, 0}, 84);
    holder->CoinTemplate = icon->rectTransform();
    holder->FlyingCoin = &kFlyingCoin;
    // Clear of the "+" where there is one, so that no digit of the balance hides under it.
    engine::ui::Text* value = W::Label(pill->transform(), "CoinValue", "0", W::kLeft,
                                       shop ? Vec2{160, 1} : Vec2{168, 1}, shop ? Vec2{124, 80} : Vec2{140, 80},
                                       50, W::kWhite, engine::TextAlign::Left);
    W::Shadowed(*value, 3);
    holder->CoinValue = value;
    // Measured from the pill's left edge, the button covers 228 to 300. The narrower value box
    // runs from 98 to 222 and stays clear of it; the wider one ends at 238 and is used only
    // without a button. The callback is moved away inside this branch, so any test of it has to
    // come before.
    if (shop) {
        W::ButtonParts plus = W::MakeButton(pill->transform(), "ShopButton", W::kRight, {-46, 2},
                                            {72, 72}, W::kGreen, 36, "OnShopClicked", std::move(shop));
        W::Label(*plus.content, "Plus", "+", W::kCentre, {0, 3}, {72, 72}, 62)->shrinkToFit = false;
    }
    // Called last, when the label, the icon and the group are already in place.
    holder->UpdateCoinQuanlity();
    return holder;
}

RectTransform* ScreensScene::CoinCounterRect(CoinHolder& holder) {
    // Goes from the pill up to the placed root. A holder with no parent yields null, as does a
    // parent without a rectangle.
    engine::Transform* root = holder.transform().parent();
    return root ? root->gameObject().GetComponent<RectTransform>() : nullptr;
}

// Builds three alternative faces, the piggy, the badges and the count on one button, and hands the
// state-dependent parts to the PiggyBankButton component. The icon and slot pointers are written
// without a test, so both must be valid.
PiggyBankButton* ScreensScene::BuildPiggyButton(Transform& parent, Vec2 anchor, Vec2 pos,
                                                Vec2 size, const UiWidgets::Style& style,
                                                float radius, float iconSize, float textSize,
                                                const std::string& handler,
                                                std::function<void()> onClick,
                                                RectTransform** icon, RectTransform** slot) {
    W::ButtonParts b = W::MakeButton(parent, "PiggyBankButton", anchor, pos, size, style, radius,
                                     handler, std::move(onClick));
    auto* button = b.rect->gameObject().AddComponent<PiggyBankButton>();
    Transform& c = *b.content;
    // Lifts the piggy by 12% of the height to make room for the count below: 24 on a button 200
    // high.
    float iconY = size.y * 0.12f;

    // The faces sit behind the piggy: a halo that pulses once the bank is ready.
    auto face = [&](const char* name, Color halo, Color haloBottom) {
        // Each face fills the button's content and holds one round halo, half again as wide as the
        // icon: for an icon of 100 the halo is 150 across with a radius of 75.
        RectTransform* f = W::Fill(c, name);
        engine::ui::Image* glow = W::Box(f->transform(), "Glow", W::kCentre, {0, iconY},
                                         {iconSize * 1.5f, iconSize * 1.5f}, halo, iconSize * 0.75f,
                                         haloBottom);
        // Halos start invisible whatever colour was passed; whoever animates one has to raise its
        // alpha.
        glow->color.a = 0;
        return std::pair<GameObject*, engine::ui::Image*>{&f->gameObject(), glow};
    };
    // This face exists so that all three states have an object to show; its halo has no colour and
    // is not handed to the button.
    auto [canNot, unusedGlow] = face("CanNotBuy", Color(1, 1, 1, 0), Color(1, 1, 1, 0));
    (void)unusedGlow;
    auto [canBuy, readyGlow] = face("CanBuy", Color::Hex(0xfff2a8), Color::Hex(0xffb300));
    auto [full, fullGlow] = face("Full", Color::Hex(0xffffff), Color::Hex(0xffd54f));
    button->CanNotBuy = canNot;
    button->CanBuy = canBuy;
    button->Full = full;
    button->CanBuyAddictive = readyGlow;
    button->FullAddictive = fullGlow;

    RectTransform* piggy = W::PiggyIcon(c, "Piggy", W::kCentre, {0, iconY}, iconSize);
    *icon = piggy;
    *slot = nullptr;
    // Only direct children are searched. When none has that name the slot stays null, so callers
    // must be ready for that.
    for (Transform* k : piggy->transform().children())
        if (k->gameObject().name() == "Slot") *slot = k->gameObject().GetComponent<RectTransform>();

    // Badges over the piggy: a gold "!" when ready, a red "FULL" when full.
    W::Badge(canBuy->transform(), "Ready", W::kCentre, {iconSize * 0.42f, iconY + iconSize * 0.36f},
             iconSize * 0.42f, W::kOrange, "!");
    // A child of the "Full" face, so it appears and disappears with it. Its radius is half its
    // height, which makes a pill: 78 by 34 with radius 17 for an icon of 100.
    engine::ui::Image* tag = W::Box(full->transform(), "FullTag", W::kCentre,
                                    {iconSize * 0.36f, iconY + iconSize * 0.4f},
                                    {iconSize * 0.78f, iconSize * 0.34f}, Color::Hex(0xff6b6b),
                                    iconSize * 0.17f, Color::Hex(0xe03e3e));
    tag->borderColor = W::kWhite;
    tag->borderWidth = 3;
    W::Label(tag->transform(), "Text", "FULL", W::kCentre, {0, 1},
             {iconSize * 0.7f, iconSize * 0.3f}, iconSize * 0.22f);

    // The count sits low on the face, where round corners leave less room
    // than the box: the label is as wide as the face is at the foot of its
    // digits (a little under half the type size below the label's middle),
    // and the type shrinks to fit that.
    const float labelY = size.y * 0.17f;
    // A corner cannot be rounder than half the shorter side, so a larger radius is cut down to
    // that. The sizes must not be negative, or the upper bound would fall below the lower one.
    const float corner = std::clamp(radius, 0.0f, std::min(size.x, size.y) / 2);
    const float foot = labelY - textSize * 0.45f;
    float inset = 0;
    // Finds how far the round corner cuts in at the digits' foot. For a 200 by 200 button with
    // radius 60 and type 40, labelY is 34, foot 16 and dy 44, so the inset is 60 - sqrt(3600 -
    // 1936), about 19, and the label gets about 150 of the width. A foot at or above the corner's
    // height needs no inset; one below the edge counts as 0 and gives the full radius.
    if (foot < corner) {
        const float dy = corner - std::max(0.0f, foot);
        inset = corner - std::sqrt(std::max(0.0f, corner * corner - dy * dy));
    }
    engine::ui::Text* progress =
        W::Label(c, "Progress", "0/2000", W::kBottom, {0, labelY},
                 {size.x - 2 * inset - 12, textSize * 1.3f}, textSize, style.text);
    if (style.text == W::kWhite) W::Shadowed(*progress, 2);
    button->Progress = progress;
    // Needs the label and the three faces, so it runs after all of them are assigned.
    button->UpdateProgress();
    return button;
}

}  // namespace pellix
