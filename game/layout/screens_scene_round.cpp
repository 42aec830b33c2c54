// The pop-ups around a round: continue, game over, new best, the range
// moving up, the head-start offer and the compliment.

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
#include "game/screens/piggy_bank_button.h"
#include "game/screens/state_compliment.h"
#include "game/screens/state_continue.h"
#include "game/screens/state_end_with_high_score.h"
#include "game/screens/state_game_over.h"
#include "game/screens/state_start_from.h"
#include "game/screens/state_terminate.h"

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

/// A big score over a small caption.
Text* ScoreBlock(Transform& card, Vec2 pos, const std::string& caption, float px) {
    // The caption's offset grows with the score size. At px 120 it lies 93.6 from the score's
    // centre, while the half heights of the two boxes add up to 66 + 22 = 88, so they just clear.
    // Below a px of about 96 the boxes would overlap.
    W::Label(card, "ScoreCaption", caption, W::kCentre, {pos.x, pos.y + px * 0.78f}, {600, 44}, 34,
             W::kInkSoft);
    // The text is handed back so the builder can store it in its state. It reads "0" until
    // something writes a score into it.
    Text* value = W::Label(card, "Score", "0", W::kCentre, pos, {700, px * 1.1f}, px, W::kInk);
    return value;
}

/// The best score after a crown; the crown belongs to the text, so hiding
/// the text hides both.
Text* BestLine(Transform& card, Vec2 pos) {
    const Color deep = Color::Hex(0xe58a00);
    // The number is moved 30 to the right of `pos` to make room for the crown, which hangs on its
    // left edge, so the pair looks centred.
    Text* best = W::Label(card, "Best", "0", W::kCentre, {pos.x + 30, pos.y}, {200, 70}, 52, deep);
    Text* crown = W::Label(best->transform(), "Crown", "\u265b", W::kLeft, {-24, 3}, {70, 70}, 52,
                           deep);
    // With fitting off, the glyph keeps its size of 52 instead of being scaled to its 70 by 70
    // box.
    crown->shrinkToFit = false;
    return best;
}

/// A little red "video" tag, for buttons that play a rewarded video.
void VideoTag(Transform& parent, Vec2 pos, const std::string& text) {
    // The radius of 23 is half the height of 46, which gives the tag fully round ends. Change the
    // two together.
    Image* tag = W::Box(parent, "VideoTag", W::kCentre, pos, {150, 46}, Color::Hex(0xef4b4b), 23);
    tag->borderColor = W::kWhite;
    tag->borderWidth = 3;
    W::Label(tag->transform(), "Text", text, W::kCentre, {0, 1}, {140, 40}, 26);
}

/// A coin and an amount side by side, centred on `pos`.
Text* CoinAmount(Transform& parent, Vec2 pos, float coin, float px, const std::string& amount) {
    // The offsets are fractions of the coin size, so the gap scales with it. With a coin of 72 at
    // x -10, the coin is centred at -64 and ends at -28. The amount's box is 172.8 wide around
    // 69.2 and starts at -17.2, which leaves 10.8 between them.
    W::Coin(parent, "Coin", W::kCentre, {pos.x - coin * 0.75f, pos.y}, coin);
    // Left alignment keeps the first digit beside the coin whether the amount is short or long;
    // centred digits would drift away from it.
    Text* t = W::Label(parent, "Amount", amount, W::kCentre, {pos.x + coin * 1.1f, pos.y + 2},
                       {coin * 2.4f, coin}, px, W::kWhite, engine::TextAlign::Left);
    W::Shadowed(*t, 3);
    return t;
}

// Makes a 132 by 132 button whose radius of 66 turns it into a circle, with its caption hung below
// the bottom edge. The face is left empty: the caller draws an icon into the returned `content`.
W::ButtonParts RoundIconButton(Transform& parent, const std::string& name, Vec2 pos,
                               const W::Style& s, const std::string& caption,
                               const std::string& handler, std::function<void()> onClick) {
    W::ButtonParts b = W::MakeButton(parent, name, W::kCentre, pos, {132, 132}, s, 66, handler,
                                     std::move(onClick));
    // The caption is a child of the button's own rectangle, so it moves with the button although
    // it lies outside the circle.
    W::Label(b.rect->transform(), "Caption", caption, W::kBottom, {0, -36}, {180, 36}, 26,
             W::kInkSoft);
    return b;
}

// A radius of half the side makes a disc, as with 22 by 22 and 11; the 14 by 34 strips use 5 for
// slightly soft corners.
void ConfettiPiece(Transform& parent, Vec2 pos, Vec2 size, Color c, float radius) {
    W::Box(parent, "Piece", W::kCentre, pos, size, c, radius);
}

// ---- Continue ---------------------------------------------------------------
GameState* BuildContinue(ScreenBuild& b) {
    // CardPopup receives this pointer and has to fill it in, because it is dereferenced straight
    // afterwards as the parent of the pop-up's contents.
    Transform* c = nullptr;
    auto* s = ScreensScene::CardPopup<StateContinue>(b.world, "Continue", {860, 1180}, "CONTINUE?", W::kOrange, c);
    s->Score = ScoreBlock(*c, {0, 330}, "SCORE", 120);
    s->Best = BestLine(*c, {0, 180});
    W::Label(*c, "Ask", "Clear the top of the pile and play on!", W::kCentre, {0, 72},
             {760, 56}, 36, W::kInk);

    // This part and CoinOnlyPart below take up the same place and size, so they are alternatives
    // and just one should be active at a time. Both are built now and kept in the state, which
    // lets it switch between them without building anything.
    RectTransform* both = W::Node(*c, "CoinAndVideoPart", W::kCentre, {0, -130}, {760, 240});
    // The two buttons are 350 wide and centred at -190 and 190, so they run from -365 to -15 and
    // from 15 to 365. That leaves a gap of 30 and fits the part's width of 760. The click closure
    // holds a plain pointer to the state, so the state must live as long as the button can be
    // clicked.
    W::ButtonParts coin = W::MakeButton(both->transform(), "CoinContinueButton", W::kCentre,
                                        {-190, 0}, {350, 220}, W::kGreen, 50,
                                        "OnCoinContinueClicked",
                                        [s] { s->OnCoinContinueClicked(); });
    Text* go = W::Label(*coin.content, "Caption", "CONTINUE", W::kCentre, {0, 50}, {320, 60}, 44);
    W::Shadowed(*go, 3);
    // The price exists twice, here and as RevivePrice2 in the other part. A change of price has to
    // reach both texts, or the two layouts will disagree.
    s->RevivePrice1 = CoinAmount(*coin.content, {-10, -30}, 72, 56, "100");
    W::ButtonParts video = W::MakeButton(both->transform(), "VideoContinueButton", W::kCentre,
                                         {190, 0}, {350, 220}, W::kBlue, 50,
                                         "OnVideoContinueClicked",
                                         [s] { s->OnVideoContinueClicked(); });
    Text* free = W::Label(*video.content, "Caption", "\u25b6  FREE", W::kCentre, {0, 30},
                          {320, 80}, 56);
    W::Shadowed(*free, 3);
    VideoTag(*video.content, {0, -52}, "VIDEO");
    s->Reward = video.button;
    s->CoinAndVideoPart = &both->gameObject();

    RectTransform* only = W::Node(*c, "CoinOnlyPart", W::kCentre, {0, -130}, {760, 240});
    // This button has the same object name and handler as the coin button in the other part, so
    // paying with coins takes one path whichever part is showing. Looking it up by name alone
    // would be ambiguous.
    W::ButtonParts coin2 = W::MakeButton(only->transform(), "CoinContinueButton", W::kCentre,
                                         {0, 0}, {620, 220}, W::kGreen, 60,
                                         "OnCoinContinueClicked",
                                         [s] { s->OnCoinContinueClicked(); });
    Text* go2 = W::Label(*coin2.content, "Caption", "CONTINUE", W::kCentre, {0, 50}, {560, 60}, 48);
    W::Shadowed(*go2, 3);
    s->RevivePrice2 = CoinAmount(*coin2.content, {-14, -32}, 76, 60, "1000");
    s->CoinOnlyPart = &only->gameObject();
    // The pop-up starts with the coin and video pair showing. Without this line the two parts
    // would be drawn on top of each other.
    only->gameObject().SetActive(false);

    ScreensScene::QuietButton(*c, {0, -400}, "NO THANKS", "OnNothanksClicked", [s] { s->OnNothanksClicked(); });
    // The corner counter gets a click action here, which leads to OnShopClicked. The other pop-ups
    // below that have a counter pass an empty one.
    s->CoinHolder = ScreensScene::CornerCoinCounter(b, *s, [s] { s->OnShopClicked(); });
    return s;
}

// ---- New best ---------------------------------------------------------------
GameState* BuildEndWithHighScore(ScreenBuild& b) {
    Transform* c = nullptr;
    auto* s = ScreensScene::CardPopup<StateEndWithHighScore>(b.world, "EndWithHighScore", {860, 1120},
                                               "NEW BEST!", W::kPurple, c);
    // The pieces share one parent, so the state can move or hide the whole burst through this
    // single node.
    RectTransform* confetti = W::Node(*c, "Confetti", W::kCentre, {0, 300}, {800, 360});
    const Color hues[] = {Color::Hex(0xff6b6b), Color::Hex(0xffc83d), Color::Hex(0x4fb8f0),
                          Color::Hex(0x7cc576), Color::Hex(0xb07cd8), Color::Hex(0xf06292)};
    // The scatter is worked out from the index, not from random numbers, so it looks the same on
    // each showing. Piece 0 lands at x -350, y 110 and piece 1 at x -318, y -63: even pieces form
    // an upper band and odd ones a lower band, with the `% 60` term roughening both.
    for (int i = 0; i < 18; ++i) {
        float x = -360.0f + 42.0f * static_cast<float>(i) + (i % 3 == 0 ? 10.0f : 0.0f);
        float y = (i % 2 == 0 ? 140.0f : -70.0f) + static_cast<float>((i * 37) % 60) - 30.0f;
        // One piece in three is a disc (1, 4, 7 and so on). Colours repeat every six pieces, so
        // discs always get hue 1 or 4 and strips get the other four.
        bool strip = i % 3 != 1;
        ConfettiPiece(confetti->transform(), {x, y}, strip ? Vec2{14, 34} : Vec2{22, 22},
                      hues[i % 6], strip ? 5.0f : 11.0f);
    }
    s->Confetti = confetti;
    // Made before the crown so that it is drawn behind it; later siblings cover earlier ones.
    Image* glow = W::Box(*c, "CrownAddictive", W::kCentre, {0, 300}, {300, 300},
                         Color(1, 0.92f, 0.5f, 1), 150, Color(1, 0.7f, 0.15f, 1));
    // The main colour's alpha is cleared once the box is built, so the glow's own tint starts
    // fully transparent. The state keeps the image and can change it from there.
    glow->color.a = 0;
    s->CrownAddictive = glow;
    Text* crown = W::Label(*c, "Crown", "\u265b", W::kCentre, {0, 300}, {260, 240}, 220, W::kGold);
    crown->outlineColor = W::kGoldDeep;
    crown->outlineWidth = 6;
    crown->shrinkToFit = false;
    s->Score = ScoreBlock(*c, {0, 70}, "YOUR NEW BEST SCORE", 130);
    W::ButtonParts claim = W::MakeButton(*c, "ClaimButton", W::kCentre, {-190, -230},
                                         {350, 200}, W::kGreen, 50, "OnClaimClicked",
                                         [s] { s->OnClaimClicked(); });
    Text* take = W::Label(*claim.content, "Caption", "CLAIM", W::kCentre, {0, 44}, {320, 60}, 44);
    W::Shadowed(*take, 3);
    // The reward is plain text and the returned label is dropped, so the state gets no handle to
    // reword it. This 50 and the 150 on the other button must be edited together to stay true to
    // the "×3" caption.
    CoinAmount(*claim.content, {-10, -30}, 66, 52, "50");
    W::ButtonParts triple = W::MakeButton(*c, "ClaimTripleButton", W::kCentre, {190, -230},
                                          {350, 200}, W::kOrange, 50, "OnClaimTripleClicked",
                                          [s] { s->OnClaimTripleClicked(); });
    Text* x3 = W::Label(*triple.content, "Caption", "CLAIM \u00d73", W::kCentre, {0, 44},
                        {320, 60}, 44);
    W::Shadowed(*x3, 3);
    CoinAmount(*triple.content, {-10, -30}, 66, 52, "150");
    s->VideoTriple = triple.button;
    W::Label(*c, "Note", "Coins go straight to your wallet.", W::kCentre, {0, -420}, {700, 44},
             30, W::kInkSoft);
    s->CoinHolder = ScreensScene::CornerCoinCounter(b, *s, {});
    return s;
}

// ---- Game over --------------------------------------------------------------
GameState* BuildGameOver(ScreenBuild& b) {
    Transform* c = nullptr;
    auto* s = ScreensScene::CardPopup<StateGameOver>(b.world, "GameOver", {860, 1260}, "GAME OVER", W::kRed, c);
    s->Score = ScoreBlock(*c, {0, 380}, "SCORE", 130);
    s->Best = BestLine(*c, {0, 228});

    W::ButtonParts restart = W::TextButton(*c, "RestartButton", W::kCentre, {0, 60}, {620, 160},
                                           W::kGreen, "\u21bb  RESTART", 70, "OnRestartClicked",
                                           [s] { s->OnRestartClicked(); });
    (void)restart;

    // The handler string has to be spelt exactly as it is in GameOverRow's list, so a rename must
    // cover both places as well as the state's method.
    W::ButtonParts free = W::MakeButton(*c, "FreeCoinButton", W::kCentre, {0, -150},
                                        {620, 130}, W::kBlue, 65, "OnFreeCoinClickde",
                                        [s] { s->OnFreeCoinClickde(); });
    Text* freeText = W::Label(*free.content, "Caption", "\u25b6  FREE", W::kCentre, {-120, 2},
                              {300, 80}, 52);
    W::Shadowed(*freeText, 3);
    // Coin and amount fill the right part of the button. The caption's box ends at x 30, the coin
    // starts at 60 and the amount's box ends at about 287, inside the half width of 310.
    CoinAmount(*free.content, {140, 0}, 64, 50, "100");
    s->FreeCoin = free.button;

    RectTransform* piggyIcon = nullptr;
    RectTransform* piggySlot = nullptr;
    // First of four round controls centred at -270, -90, 90 and 270. The step of 180 equals the
    // width of the caption boxes, so neighbouring captions meet without overlapping.
    PiggyBankButton* piggy = ScreensScene::BuildPiggyButton(*c, W::kCentre, {-270, -360}, {132, 132}, W::kLight,
                                              66, 88, 20, "OnPiggyPackClicked",
                                              [s] { s->OnPiggyPackClicked(); }, &piggyIcon,
                                              &piggySlot);
    W::Label(piggy->transform(), "Caption", "PIGGY", W::kBottom, {0, -36}, {180, 36}, 26,
             W::kInkSoft);
    // The piggy button is collected in the build record instead of a field of this state, so code
    // that holds the record can reach it after the screen is built.
    b.piggyButtons.push_back(piggy);
    W::ButtonParts rate = RoundIconButton(*c, "RateButton", {-90, -360}, W::kOrange, "RATE",
                                          "OnRateClicked", [s] { s->OnRateClicked(); });
    Text* star = W::Label(*rate.content, "Star", "\u2605", W::kCentre, {0, 4}, {120, 120}, 84);
    star->shrinkToFit = false;
    W::Shadowed(*star, 3);
    W::ButtonParts ranks = RoundIconButton(*c, "LeaderboardButton", {90, -360}, W::kPurple,
                                           "RANKS", "OnLeaderboardClicked",
                                           [s] { s->OnLeaderboardClicked(); });
    W::PodiumIcon(*ranks.content, {0, -4}, 78);

    // Press and hold to look at the board under the pop-up.
    Image* peek = W::Box(*c, "PreviewButton", W::kCentre, {270, -360}, {132, 132},
                         Color::Hex(0x3d4880), 66, Color::Hex(0x2b3563));
    // The box must be a raycast target for pointer events to land on it.
    peek->raycastTarget = true;
    peek->shadow = 10;
    Text* eye = W::Label(peek->transform(), "Eye", "\u25c9", W::kCentre, {0, 2}, {120, 120}, 72,
                         Color::Hex(0x9fe7ff));
    eye->shrinkToFit = false;
    W::Label(peek->transform(), "Caption", "HOLD", W::kBottom, {0, -36}, {180, 36}, 26,
             W::kInkSoft);
    auto* hold = peek->gameObject().AddComponent<engine::ui::EventTrigger>();
    // Press and release form a pair: what OnPreviewPointerDown begins, OnPreviewPointerUp is there
    // to end. Neither uses the event data.
    hold->onPointerDown = [s](const engine::ui::PointerEventData&) { s->OnPreviewPointerDown(); };
    hold->onPointerUp = [s](const engine::ui::PointerEventData&) { s->OnPreviewPointerUp(); };

    s->CoinHolder = ScreensScene::CornerCoinCounter(b, *s, {});
    return s;
}

// ---- The spawn range moves up -----------------------------------------------
GameState* BuildTerminate(ScreenBuild& b) {
    Transform* c = nullptr;
    const std::vector<BlockColor>& colors = b.colors;
    auto* s = ScreensScene::CardPopup<StateTerminate>(b.world, "Terminate", {860, 980}, "LEVEL UP", W::kBlue, c);
    W::Label(*c, "Line1", "Bigger numbers are on the way!", W::kCentre, {0, 300}, {760, 56}, 40,
             W::kInk);
    Text* added = nullptr;
    Text* gone = nullptr;
    // The tile's image is returned and its number comes back through the last argument; the state
    // keeps both, so colour and number can be changed together. Colours go by power of two: index
    // 0 goes with 2, index 6 with 128 and index 9 with 1024. The list needs at least 7 entries
    // here, since the indexing is unchecked.
    s->BlockAddedbackground = W::CubeTile(*c, "BlockAdded", W::kCentre, {-190, 60}, 210,
                                          colors[6].Block, "128", &added);
    s->BlockAddedNumber = added;
    W::Label(*c, "AddedCaption", "JOINS", W::kCentre, {-190, -90}, {260, 50}, 38,
             Color::Hex(0x33b94a));
    s->BlockEliminatedbackground = W::CubeTile(*c, "BlockEliminated", W::kCentre, {190, 60},
                                               210, colors[0].Block, "2", &gone);
    s->BlockEliminatedNumber = gone;
    // Made after the tile at the same spot, so the cross is drawn over it. Its alpha of 0.85 lets
    // the tile show through faintly.
    Text* cross = W::Label(*c, "Cross", "\u2715", W::kCentre, {190, 60}, {220, 220}, 200,
                           Color(0.94f, 0.29f, 0.29f, 0.85f));
    cross->shrinkToFit = false;
    W::Label(*c, "GoneCaption", "LEAVES", W::kCentre, {190, -90}, {260, 50}, 38,
             Color::Hex(0xef4b4b));
    W::Label(*c, "Line2", "The smallest cubes leave the board.", W::kCentre, {0, -180},
             {760, 50}, 34, W::kInkSoft);
    W::TextButton(*c, "ContinueButton", W::kCentre, {0, -340}, {560, 140}, W::kGreen,
                  "CONTINUE", 60, "OnContinueClick", [s] { s->OnContinueClick(); });
    return s;
}

// ---- Head start -------------------------------------------------------------
GameState* BuildStartFrom(ScreenBuild& b) {
    Transform* c = nullptr;
    const std::vector<BlockColor>& colors = b.colors;
    auto* s = ScreensScene::CardPopup<StateStartFrom>(b.world, "StartFrom", {860, 1060}, "HEAD START", W::kGreen, c);
    // Reads a field of the new state, so it has to come after CardPopup has returned.
    s->MovePart = s->moveablePanel;
    W::Label(*c, "Line1", "Start this game from", W::kCentre, {0, 340}, {760, 56}, 42, W::kInk);
    // This tile is fixed: neither its image nor its number is kept, so the offer shown stays 1024.
    // Index 9 needs a colour list of at least 10 entries.
    W::CubeTile(*c, "BoostBlock", W::kCentre, {0, 150}, 240, colors[9].Block, "1024");
    W::Label(*c, "Line2", "and skip the small numbers!", W::kCentre, {0, -30}, {760, 50}, 36,
             W::kInkSoft);
    W::ButtonParts coin = W::MakeButton(*c, "CoinBoostButton", W::kCentre, {-190, -200},
                                        {350, 180}, W::kGreen, 50, "OnCoinBoostClicked",
                                        [s] { s->OnCoinBoostClicked(); });
    CoinAmount(*coin.content, {-10, 0}, 76, 62, "100");
    W::ButtonParts video = W::MakeButton(*c, "BoostFreeButton", W::kCentre, {190, -200},
                                         {350, 180}, W::kBlue, 50, "OnBoostFreeClicked",
                                         [s] { s->OnBoostFreeClicked(); });
    Text* free = W::Label(*video.content, "Caption", "\u25b6  FREE", W::kCentre, {0, 22},
                          {320, 80}, 54);
    W::Shadowed(*free, 3);
    VideoTag(*video.content, {0, -48}, "VIDEO");
    s->FreeButton = video.button;
    ScreensScene::QuietButton(*c, {0, -400}, "NO, JUST PLAY", "OnStartClicked", [s] { s->OnStartClicked(); });
    s->CoinHolder = ScreensScene::CornerCoinCounter(b, *s, {});
    return s;
}

// ---- Compliment -------------------------------------------------------------
GameState* BuildCompliment(ScreenBuild& b) {
    Transform* c = nullptr;
    const std::vector<BlockColor>& colors = b.colors;
    auto* s = ScreensScene::CardPopup<StateCompliment>(b.world, "Compliment", {860, 1120}, "AWESOME!", W::kOrange, c);
    // Rays, halo and core are children of this node, and the state gets the node itself, so one
    // rotation turns the whole light. The block is not a child of it and stays upright.
    RectTransform* light = W::Node(*c, "LightEffect", W::kCentre, {0, 250}, {420, 420});
    // Rays behind the glow: pie slices, which turn with the light as a
    // round glow alone cannot be seen to.
    constexpr int kRays = 12;
    // Rays are made first, so the halo, the core and then the block cover their inner ends. Their
    // radius of 300 reaches past the halo's 210, which leaves the tips in view.
    for (int i = 0; i < kRays; ++i) {
        engine::ui::Image* ray = W::Box(light->transform(), "Ray", W::kCentre, {0, 0}, {600, 600},
                                        Color(1, 0.9f, 0.45f, 0.42f), 300);
        ray->fillMethod = engine::FillMethod::Radial360;
        // Each ray fills 40 percent of its share of the circle, whatever the count. With 12 rays
        // that is 12 degrees of every 30, leaving gaps of 18.
        ray->fillAmount = 0.4f / kRays;
        // Spreads the slices evenly around the circle: ray 3 of 12 is turned by 90 degrees.
        ray->transform().SetLocalEulerAngles({0, 0, 360.0f * static_cast<float>(i) / kRays});
    }
    W::Box(light->transform(), "Halo", W::kCentre, {0, 0}, {420, 420}, Color(1, 0.95f, 0.6f, 0.55f),
           210, Color(1, 0.75f, 0.25f, 0.15f));
    W::Box(light->transform(), "Core", W::kCentre, {0, 0}, {320, 320}, Color(1, 1, 0.85f, 0.6f),
           160, Color(1, 0.85f, 0.4f, 0.3f));
    s->LightEffect = light;
    Text* number = nullptr;
    s->Blockbackground = W::CubeTile(*c, "Block", W::kCentre, {0, 250}, 240, colors[9].Block,
                                     "1024", &number);
    s->BlockNumber = number;
    // The opening text is made by the state's own Message from the same "1024" the tile shows, so
    // the words and the tile agree from the start.
    Text* message = W::Label(*c, "ComplimentText", StateCompliment::Message("1024"), W::kCentre,
                             {0, -10}, {780, 190}, 40, W::kInk);
    s->ComplimentText = message;
    W::ButtonParts video = W::MakeButton(*c, "MultipleButton", W::kCentre, {0, -215},
                                         {620, 150}, W::kBlue, 75, "OnMutipleClicked",
                                         [s] { s->OnMutipleClicked(); });
    Text* claim = W::Label(*video.content, "Caption", "\u25b6  CLAIM", W::kCentre, {-110, 2},
                           {320, 80}, 54);
    W::Shadowed(*claim, 3);
    // Both rewards, 120 here and 15 on the button below, are fixed labels that the state is not
    // given. If the payout changes, these texts must be changed by hand.
    CoinAmount(*video.content, {150, 0}, 66, 52, "120");
    s->VideoReward = video.button;
    // Built by hand instead of with QuietButton because a coin and an amount have to fit beside
    // the caption, which is moved 50 to the left for them.
    W::ButtonParts quiet = W::MakeButton(*c, "NoThanksButton", W::kCentre, {0, -400},
                                         {440, 110}, W::kLight, 55, "OnNoThanksClicked",
                                         [s] { s->OnNoThanksClicked(); });
    W::Label(*quiet.content, "Caption", "NO THANKS", W::kCentre, {-50, 2}, {260, 60}, 38,
             W::kInk);
    W::Coin(*quiet.content, "Coin", W::kCentre, {110, 0}, 44);
    W::Label(*quiet.content, "Amount", "15", W::kCentre, {165, 2}, {70, 50}, 36, W::kInk);
    return s;
}

}  // namespace

// The row ties the screen's name and handler names to its builder. It is made on the first call
// and lives until the program ends, so callers may keep the reference. The builders are private to
// this source file and are reached through these rows.
const ScreenRow& ContinueRow() {
    static const ScreenRow row{{"Continue", true,
                                {"OnCoinContinueClicked", "OnVideoContinueClicked",
                                 "OnNothanksClicked", "OnShopClicked"}},
                               &BuildContinue};
    return row;
}

// The name matches the one the builder passes to CardPopup; keep the two the same when renaming.
const ScreenRow& EndWithHighScoreRow() {
    static const ScreenRow row{{"EndWithHighScore", true, {"OnClaimClicked", "OnClaimTripleClicked"}},
                               &BuildEndWithHighScore};
    return row;
}

// The list does not follow the order of the buttons on the card. The hold-to-peek control is
// missing from it because its two callbacks are wired directly to the EventTrigger and have no
// handler name.
const ScreenRow& GameOverRow() {
    static const ScreenRow row{{"GameOver", true,
                                {"OnRestartClicked", "OnFreeCoinClickde", "OnRateClicked",
                                 "OnPiggyPackClicked", "OnLeaderboardClicked"}},
                               &BuildGameOver};
    return row;
}

// One handler is enough, as the card has a single button.
const ScreenRow& TerminateRow() {
    static const ScreenRow row{{"Terminate", true, {"OnContinueClick"}}, &BuildTerminate};
    return row;
}

// These names repeat the handler strings given to the three buttons in BuildStartFrom, so a change
// to one of them belongs in both places.
const ScreenRow& StartFromRow() {
    static const ScreenRow row{{"StartFrom", true,
                                {"OnBoostFreeClicked", "OnCoinBoostClicked", "OnStartClicked"}},
                               &BuildStartFrom};
    return row;
}

// Both names must keep the spelling used in BuildCompliment, including "OnMutipleClicked".
const ScreenRow& ComplimentRow() {
    static const ScreenRow row{{"Compliment", true, {"OnNoThanksClicked", "OnMutipleClicked"}},
                               &BuildCompliment};
    return row;
}
}  // namespace pellix
