// The in-game screen: score and best at the top, pause and piggy bank on the
// left, the coin counter on the right, the drop-timer gauge above the
// shooter, the two boosters at the bottom and the piggy bank offer between them.
// The top and the bottom keep to the screen's edges (below a notch, above a
// bottom inset); the gauge keeps to the board.

#include "engine/ui/ui_system.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_handler.h"
#include "engine/ui/text.h"
#include "game/audio_ui/ui_shifter.h"
#include "game/board/game_manager.h"
#include "game/layout/screen_table.h"
#include "game/layout/screens_scene.h"
#include "game/layout/ui_widgets.h"
#include "game/screens/coin_holder.h"
#include "game/screens/piggy_bank_button.h"
#include "game/screens/state_booster_hammer_color.h"
#include "game/screens/state_compliment.h"
#include "game/screens/state_game.h"
#include "game/screens/state_manager.h"
#include "game/screens/state_rating.h"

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

/// The play area: the lowest thing of the in-game screen, so that the
/// interface alone decides where a finger goes. Whatever lies above it (a
/// button, a pop-up's backdrop, the shield) takes the touch instead; the
/// board sees only touches that land on the play area itself.
///
/// The board measures drags in layout pixels, not in those of the output: the
/// board keeps its size in layout pixels on every screen (its camera is fitted
/// to the layout's reference frame), so the cube follows the finger as far in
/// a small window, on a tall phone or a wide window, and a game recorded in
/// the window replays on the headless screen.
class BoardTouchArea : public engine::Component, public engine::ui::PointerHandler {
public:
    void OnPointerDown(const engine::ui::PointerEventData& e) override {
        GameManager::instance()->OnTouchDown(engine::ui::UiSystem::ToLayout(e.position));
    }
    void OnPointerMove(const engine::ui::PointerEventData& e) override {
        GameManager::instance()->OnTouchMove(engine::ui::UiSystem::ToLayout(e.position));
    }
    void OnPointerUp(const engine::ui::PointerEventData&) override {
        GameManager::instance()->OnTouchUp();
    }
};

/// The two faces of a booster's stock badge: the count while there is stock,
/// a green "+" (buy more) without.
void StockBadges(Transform& content, GameObject*& available, GameObject*& notAvailable,
                 Text*& count) {
    count = W::Badge(content, "AvailablePart", W::kTopRight, {-12, -12}, 54, W::kRed, "1");
    available = &count->transform().parent()->gameObject();
    Text* plus = W::Badge(content, "NOTAvailablePart", W::kTopRight, {-12, -12}, 54, W::kGreen, "+");
    notAvailable = &plus->transform().parent()->gameObject();
    notAvailable->SetActive(false);
}

void WireBoard(GameManager* board, StateGame* game) {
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

GameState* BuildGame(ScreenBuild& b) {
    GameManager* board = b.board;
    GameObject* root = W::Screen(b.world, "Game");
    Transform& t = root->transform();
    auto* game = root->AddComponent<StateGame>();
    game->_canvasGroup = root->GetComponent<engine::ui::CanvasGroup>();

    Image* playArea = W::Box(t, "BoardTouchArea", W::kCentre, {0, 0}, {0, 0}, Color(0, 0, 0, 0));
    playArea->rectTransform()->Stretch();
    playArea->raycastTarget = true;
    playArea->gameObject().AddComponent<BoardTouchArea>();

    // ---- Top: pause, piggy bank, score, best, coins --------------------------------
    // Each placed 20 px higher than it shows: the shifter below moves them down
    // by that much, or by 100 clear of a notch.
    W::ButtonParts pause = W::MakeButton(t, "PauseButton", W::kTopLeft, {98, -98}, {124, 124},
                                         W::kGlass, 34, "OnPauseClicked",
                                         [game] { game->OnPauseClicked(); });
    W::PauseIcon(*pause.content, {0, 0}, 62);

    RectTransform* piggyIcon = nullptr;
    RectTransform* piggySlot = nullptr;
    game->PiggyBankButton = ScreensScene::BuildPiggyButton(t, W::kTopLeft, {98, -270}, {124, 150}, W::kGlass, 34, 92, 25,
                                             "OnPiggyBankClicked",
                                             [game] { game->OnPiggyBankClicked(); }, &piggyIcon,
                                             &piggySlot);
    game->RectPiggyBank = piggyIcon;
    game->RectPiggyBankTarget = piggySlot ? piggySlot : piggyIcon;
    game->PiggyBankCoinTarget = piggyIcon;

    Text* score = W::Label(t, "Score", "0", W::kTop, {0, -80}, {380, 130}, 116);
    W::Shadowed(*score, 6);
    score->outlineColor = Color(0.05f, 0.07f, 0.25f, 0.35f);
    score->outlineWidth = 3;
    game->Score = score;
    Text* best = W::Label(t, "Best", "0", W::kTop, {80, -176}, {250, 56}, 42, W::kGold,
                          engine::TextAlign::Left);
    W::Shadowed(*best, 3);
    Text* crown = W::Label(best->transform(), "Crown", "\u265b", W::kLeft, {-32, 3}, {56, 56}, 44,
                           W::kGold);
    W::Shadowed(*crown, 3);
    best->gameObject().SetActive(false);
    game->Best = best;

    game->CoinHolder = ScreensScene::BuildCoinCounter(t, [game] { game->OnShopClicked(); });
    auto* shifter = root->AddComponent<UIShifter>();
    shifter->uiNeedShift = {
        pause.rect, game->PiggyBankButton->gameObject().GetComponent<RectTransform>(),
        score->rectTransform(), best->rectTransform(), ScreensScene::CoinCounterRect(*game->CoinHolder)};
    b.coinHolders.push_back(game->CoinHolder);
    b.piggyButtons.push_back(game->PiggyBankButton);

    // ---- The drop-timer gauge over the shooter -------------------------------------------
    // It belongs with the board, which keeps to the layout's reference frame
    // on every screen shape, while the rest of the HUD keeps to the edges.
    RectTransform* boardFrame = W::Node(t, "BoardFrame", W::kCentre, {0, 0}, {1080, 1920});
    boardFrame->onReferenceFrame = true;
    Image* track = W::Box(boardFrame->transform(), "GaugeTrack", W::kTop, {0, -275}, {500, 26},
                          Color(0, 0, 0, 0.35f), 13);
    Image* gauge = W::Box(track->transform(), "ImageCoutDown", W::kCentre, {0, 0}, {492, 18},
                          Color::Hex(0x7cf29c), 9, Color::Hex(0x2fbf71));
    gauge->fillMethod = engine::FillMethod::Horizontal;
    if (board) board->ImageCoutDown = gauge;

    // ---- Boosters ---------------------------------------------------------------------
    RectTransform* bar = W::Node(t, "BoosterParent", W::kBottom, {0, 104}, StateGame::kBoosterBarSize);
    game->BoosterParent = bar;
    W::ButtonParts hammer = W::MakeButton(bar->transform(), "ButtonHammer", W::kLeft, {0, 0},
                                          {150, 150}, W::kLight, 42, "OnButtonHammerClicked",
                                          [game] { game->OnButtonHammerClicked(); });
    W::HammerIcon(*hammer.content, {0, 4}, 96);
    StockBadges(*hammer.content, game->HammerAvailablePart, game->HammerNOTAvailablePart,
                game->HammerQuanlity);

    W::ButtonParts colour = W::MakeButton(bar->transform(), "ButtonHammerColor", W::kRight, {0, 0},
                                          {150, 150}, W::kLight, 42, "OnBoosterColorClicked",
                                          [game] { game->OnBoosterColorClicked(); });
    Text* number = nullptr;
    game->HammerColorBlockBackground = W::CubeTile(*colour.content, "Block", W::kCentre, {-8, 10},
                                                   86, Color::Hex(0x4fb8f0), "2", &number);
    game->HammerColorBlockText = number;
    W::HammerIcon(*colour.content, {38, -36}, 58);
    StockBadges(*colour.content, game->HammerColorAvailablePart, game->HammerColorNOTAvailablePart,
                game->BoosterColorQuanlity);
    game->HammerColor = colour.button;
    colour.rect->gameObject().SetActive(false);

    // ---- The piggy bank offer -------------------------------------------------------------
    // In the boosters' row, which opens up for it: below the pit and above the
    // screen's bottom edge (a banner's top while one shows), it lies over no
    // cube and no control.
    // The boosters' centres sit at the bar's ends: half a booster and a gap of
    // 25 px on each side.
    constexpr float kOfferWidth = StateGame::kBoosterBarSizeWithOffer.x - 2 * (75 + 25);
    RectTransform* slot = W::Node(t, "PiggyBankVideoSlot", W::kBottom, {0, 104}, {1080, 150});
    RectTransform* offer = W::Node(slot->transform(), "PiggyBankVideo", W::kCentre, {0, 0},
                                   {kOfferWidth, 112});
    auto* group = offer->gameObject().AddComponent<engine::ui::CanvasGroup>();
    group->alpha = 0;
    group->blocksRaycasts = false;
    game->RtPiggyBankVideo = offer;
    game->CgPiggyBankVideo = group;
    Transform& o = offer->transform();
    Image* card = W::Box(o, "Card", W::kCentre, {0, 0}, {kOfferWidth, 112}, Color::Hex(0xa27dff), 56,
                         Color::Hex(0xd75fce));
    card->shadow = 22;
    card->borderColor = Color(1, 1, 1, 0.55f);
    card->borderWidth = 4;
    card->raycastTarget = true;
    W::Coin(o, "Coin", W::kLeft, {62, 0}, 72);
    Text* prize = W::Label(o, "PiggyBankPrizeText", "0", W::kLeft, {186, 14}, {120, 60}, 50,
                           W::kWhite, engine::TextAlign::Left);
    W::Shadowed(*prize, 3);
    game->PiggyBankPrizeText = prize;
    W::Label(o, "Caption", "FREE COINS", W::kLeft, {186, -28}, {140, 28}, 22, Color(1, 1, 1, 0.85f),
             engine::TextAlign::Left);
    Text* clock = W::Label(o, "PiggyBankCountDownText", "30.<size=20>0</size>", W::kCentre,
                           {30, 0}, {120, 80}, 46);
    W::Shadowed(*clock, 3);
    game->PiggyBankCountDownText = clock;
    W::ButtonParts video = W::MakeButton(o, "PiggyBankFreeVideo", W::kRight, {-100, 2}, {176, 84},
                                         W::kGreen, 42, "OnPiggyBankFreeCoinClicked",
                                         [game] { game->OnPiggyBankFreeCoinClicked(); });
    Text* watch = W::Label(*video.content, "Caption", "\u25b6 FREE", W::kCentre, {0, 2},
                           {150, 70}, 34);
    W::Shadowed(*watch, 2);
    video.button->interactable = false;
    game->PiggyBankFreeVideo = video.button;

    shifter->uiNeedShiftUp = {bar, slot};

    game->PiggyBankCoinTemplate = ScreensScene::PiggyBankCoinTemplate();
    game->DiamondTemplate = ScreensScene::DiamondTemplate();
    b.manager.StateGame = game;
    WireBoard(board, game);
    return game;
}

}  // namespace

const ScreenRow& GameRow() {
    static const ScreenRow row{{"Game", false,
                                {"OnPauseClicked", "OnShopClicked", "OnButtonHammerClicked",
                                 "OnBoosterColorClicked", "OnPiggyBankClicked",
                                 "OnPiggyBankFreeCoinClicked"}},
                               &BuildGame};
    return row;
}

}  // namespace pellix
