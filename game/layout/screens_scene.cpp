#include "game/layout/screens_scene.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "engine/preferences.h"
#include "game/board/game_manager.h"
#include "game/layout/ui_widgets.h"
#include "game/screens/banner_clearance.h"
#include "game/screens/coin_holder.h"
#include "game/screens/piggy_bank_button.h"
#include "game/screens/screen_catalog.h"
#include "game/screens/shop_hammer.h"
#include "game/screens/shop_hammer_color.h"
#include "game/screens/state_booster_hammer.h"
#include "game/screens/state_booster_hammer_color.h"
#include "game/screens/state_compliment.h"
#include "game/screens/state_rating.h"
#include "game/screens/state_game.h"
#include "game/screens/state_home.h"
#include "game/screens/state_manager.h"
#include "game/screens/state_pause.h"
#include "game/screens/state_piggy_bank.h"
#include "game/screens/state_shop.h"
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
    o->SetActive(false);
    o->AddComponent<RectTransform>()->Place(W::kCentre, {0, 0}, {64, 64});
    W::Coin(o->transform(), "Body", W::kCentre, {0, 0}, 64);
    return o;
}

GameObject* BuildPiggyBankCoin(engine::World& world) {
    GameObject* o = world.CreateObject("PiggyBankCoin");
    o->SetActive(false);
    o->AddComponent<RectTransform>()->Place(W::kCentre, {0, 0}, {150, 150});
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
    auto* gem = o->AddComponent<engine::ui::Text>();
    gem->text = "\u25c6";
    gem->fontSize = 50;
    gem->color = Color::Hex(0x6ff3ff);
    gem->outlineColor = Color::Hex(0xffffff);
    gem->outlineWidth = 3;
    gem->shrinkToFit = false;
    return o;
}

const ObjectTemplate kFlyingCoin{"FlyingCoin", BuildFlyingCoin};
const ObjectTemplate kPiggyBankCoin{"PiggyBankCoin", BuildPiggyBankCoin};
const ObjectTemplate kDiamond{"Diamond", BuildDiamond};

}  // namespace

const ObjectTemplate* ScreensScene::FlyingCoinTemplate() { return &kFlyingCoin; }
const ObjectTemplate* ScreensScene::PiggyBankCoinTemplate() { return &kPiggyBankCoin; }
const ObjectTemplate* ScreensScene::DiamondTemplate() { return &kDiamond; }

StateManager* ScreensScene::Build(engine::World& world, GameManager* board) {
    world.BeginBuild();
    world.CreateObject("EventSystem")->AddComponent<engine::ui::UiSystem>();

    GameObject* managerObject = world.CreateObject("StateManager");
    auto* manager = managerObject->AddComponent<StateManager>();

    StateGame* game = BuildGame(world, board);
    StateHome* home = BuildHome(world);
    manager->StateGame = game;
    manager->states = {game};
    StateShop* shop = BuildShop(world);
    manager->popups = {home, BuildPause(world), BuildPiggyBank(world), shop, BuildLeaderboard(world)};
    ShopHammer* shopHammer = BuildShopHammer(world);
    ShopHammerColor* shopHammerColor = BuildShopHammerColor(world);
    manager->popups.push_back(BuildBoosterHammer(world));
    manager->popups.push_back(BuildBoosterHammerColor(world));
    manager->popups.push_back(shopHammer);
    manager->popups.push_back(shopHammerColor);
    std::vector<CoinHolder*> roundHolders;
    std::vector<PiggyBankButton*> roundPiggies;
    BuildRoundScreens(world, manager->popups, roundHolders, roundPiggies);
    manager->CoinHolders = {game->CoinHolder, home->CoinHolder};
    manager->CoinHolders.push_back(shopHammer->CoinHolder);
    manager->CoinHolders.push_back(shopHammerColor->CoinHolder);
    manager->CoinHolders.push_back(shop->CoinHolder);
    manager->PiggyBankButtons = {game->PiggyBankButton, home->PiggyBankButton};
    manager->CoinHolders.insert(manager->CoinHolders.end(), roundHolders.begin(), roundHolders.end());
    manager->PiggyBankButtons.insert(manager->PiggyBankButtons.end(), roundPiggies.begin(),
                                     roundPiggies.end());

    // Every screen keeps its content clear of a banner; the shield and the
    // notice stay over the whole screen.
    auto* clearance = managerObject->AddComponent<BannerClearance>();
    for (GameState* s : manager->states) clearance->Adopt(*s);
    for (GameState* s : manager->popups) clearance->Adopt(*s);

    GameObject* shield = W::Screen(world, "Shield");
    auto* shieldCanvas = shield->GetComponent<engine::ui::Canvas>();
    shieldCanvas->sortingOrder = StateManager::kShieldOrder;
    shieldCanvas->SetEnabled(true);
    engine::ui::Image* cover = W::Box(shield->transform(), "Cover", W::kCentre, {0, 0}, {0, 0},
                                      Color(0, 0, 0, 0));
    cover->rectTransform()->Stretch();
    manager->Shield = cover;

    BuildStoreNotice(world, engine::Preferences::Notice());
    BuildSignInNotice(world);

    WireBoard(board, game);
    world.EndBuild();
    return manager;
}

void ScreensScene::BuildStoreNotice(engine::World& world, const std::string& message) {
    // Always there: the store may have something to say later in the session
    // (a disk that fills), and the banner follows it.
    GameObject* o = W::Screen(world, StoreNotice::kObjectName);
    auto* canvas = o->GetComponent<engine::ui::Canvas>();
    canvas->sortingOrder = StateManager::kShieldOrder + 1;  // above everything, even the shield
    o->GetComponent<engine::ui::CanvasGroup>()->blocksRaycasts = false;
    auto* notice = o->AddComponent<StoreNotice>();
    W::Box(o->transform(), "Panel", W::kTop, {0, -150}, {1000, 230}, Color::Hex(0x2b3563, 0.94f), 28);
    notice->Message = W::Label(o->transform(), "Message", message, W::kTop, {0, -150}, {940, 200}, 34);
    notice->Canvas = canvas;
    notice->Show(message);
}

void ScreensScene::BuildSignInNotice(engine::World& world) {
    GameObject* o = W::Screen(world, SignInNotice::kObjectName);
    auto* canvas = o->GetComponent<engine::ui::Canvas>();
    canvas->sortingOrder = StateManager::kShieldOrder + 1;
    canvas->SetEnabled(true);
    o->GetComponent<engine::ui::CanvasGroup>()->blocksRaycasts = false;
    auto* notice = o->AddComponent<SignInNotice>();
    engine::ui::Image* pill = W::Box(o->transform(), "Panel", W::kTop, {0, -120}, {760, 110},
                                     Color::Hex(0xffffff, 0.97f), 55);
    pill->shadow = 14;
    W::Badge(pill->transform(), "Icon", W::kLeft, {62, 0}, 76, W::kGreen, "\u25b6");
    notice->Message = W::Label(pill->transform(), "Message", SignInNotice::kSignedIn, W::kLeft,
                               {400, 0}, {600, 80}, 36, W::kInk);
    o->SetActive(false);
}

void ScreensScene::WireBoard(GameManager* board, StateGame* game) {
    if (!board) return;
    BoardHooks& h = board->hooks;
    h.loadPopup = [](const std::string& name, bool isAnim) {
        StateManager::instance()->LoadPopup(name, isAnim);
    };
    h.enableShield = [] { StateManager::instance()->EnableShield(); };
    h.hudStartNewGame = [game] { game->OnStartNewGame(); };
    h.hudUpdateScoreText = [game] { game->UpdateScoreText(); };
    h.hudUpdateButtonBooster = [game](int index) { game->UpdateButtonBooster(index); };
    h.hudCoinToPiggyBank = [game](engine::Vec3) { game->AddCoinToPiggyBankAnimation(); };
    h.piggyBankVideoBlocksInput = [game] {
        return game->CgPiggyBankVideo && game->CgPiggyBankVideo->blocksRaycasts;
    };
    h.canShowRating = [] { return StateRating::CanShowRating(); };
    h.setComplimentIndex = [](int index) { StateCompliment::Index = index; };
    h.resetInterGeneralTimerCounter = [] {
        StateManager::instance()->ResetInterGeneralTimerCounter();
    };
    h.openColorHammer = [](int index) {
        StateBoosterHammerColor::TerminatedIndex = index;
        StateManager::instance()->LoadPopup("BoosterHammerColor", true);
    };
}

// ---- Shared pieces ------------------------------------------------------------------

CoinHolder* ScreensScene::BuildCoinCounter(Transform& screen, std::function<void()> shop) {
    // Flying coins start at the centre of the counter's parent: this holder.
    // Placed 20 px high: the screen's shifter brings it down clear of the edge or a notch.
    RectTransform* root = W::Node(screen, "CoinHolderRoot", W::kTopRight, {-190, -94}, {310, 100});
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
    if (shop) {
        W::ButtonParts plus = W::MakeButton(pill->transform(), "ShopButton", W::kRight, {-46, 2},
                                            {72, 72}, W::kGreen, 36, "OnShopClicked", std::move(shop));
        W::Label(*plus.content, "Plus", "+", W::kCentre, {0, 3}, {72, 72}, 62)->shrinkToFit = false;
    }
    holder->UpdateCoinQuanlity();
    return holder;
}

RectTransform* ScreensScene::CoinCounterRect(CoinHolder& holder) {
    engine::Transform* root = holder.transform().parent();
    return root ? root->gameObject().GetComponent<RectTransform>() : nullptr;
}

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
    float iconY = size.y * 0.12f;

    // The faces sit behind the piggy: a halo that pulses once the bank is ready.
    auto face = [&](const char* name, Color halo, Color haloBottom) {
        RectTransform* f = W::Fill(c, name);
        engine::ui::Image* glow = W::Box(f->transform(), "Glow", W::kCentre, {0, iconY},
                                         {iconSize * 1.5f, iconSize * 1.5f}, halo, iconSize * 0.75f,
                                         haloBottom);
        glow->color.a = 0;
        return std::pair<GameObject*, engine::ui::Image*>{&f->gameObject(), glow};
    };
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
    for (Transform* k : piggy->transform().children())
        if (k->gameObject().name() == "Slot") *slot = k->gameObject().GetComponent<RectTransform>();

    // Badges over the piggy: a gold "!" when ready, a red "FULL" when full.
    W::Badge(canBuy->transform(), "Ready", W::kCentre, {iconSize * 0.42f, iconY + iconSize * 0.36f},
             iconSize * 0.42f, W::kOrange, "!");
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
    const float corner = std::clamp(radius, 0.0f, std::min(size.x, size.y) / 2);
    const float foot = labelY - textSize * 0.45f;
    float inset = 0;
    if (foot < corner) {
        const float dy = corner - std::max(0.0f, foot);
        inset = corner - std::sqrt(std::max(0.0f, corner * corner - dy * dy));
    }
    engine::ui::Text* progress =
        W::Label(c, "Progress", "0/2000", W::kBottom, {0, labelY},
                 {size.x - 2 * inset - 12, textSize * 1.3f}, textSize, style.text);
    if (style.text == W::kWhite) W::Shadowed(*progress, 2);
    button->Progress = progress;
    button->UpdateProgress();
    return button;
}

}  // namespace pellix
