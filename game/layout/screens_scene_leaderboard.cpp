#include "engine/ui/canvas.h"
#include "game/layout/screen_table.h"
#include "game/layout/screens_scene.h"
#include "game/layout/ui_widgets.h"
#include "game/screens/state_leaderboard.h"

namespace pellix {

using engine::Color;
using engine::GameObject;
using engine::Transform;
using engine::ui::RectTransform;
using W = UiWidgets;

namespace {
/// One board: a heading and its rows, best first.
void Board(Transform& card, float top, const std::string& title, const std::string& unit,
           std::vector<StateLeaderboard::Row>& rows, GameObject** empty) {
    W::Label(card, "Heading", title, W::kCentre, {0, top}, {720, 60}, 44, W::kInk);
    W::Label(card, "Unit", unit, W::kCentre, {0, top - 46}, {720, 40}, 28, W::kInkSoft);
    for (int i = 0; i < StateLeaderboard::kRows; ++i) {
        float y = top - 120 - static_cast<float>(i) * 84;
        RectTransform* rowRect = W::Node(card, "Row", W::kCentre, {0, y}, {720, 74});
        Transform& r = rowRect->transform();
        W::Box(r, "Stripe", W::kCentre, {0, 0}, {720, 74}, i == 0 ? Color::Hex(0xfff3c4) : Color::Hex(0xeef2fb), 20);
        const W::Style& medal = i == 0 ? W::kOrange : (i == 1 ? W::kBlue : W::kPurple);
        W::Badge(r, "Rank", W::kLeft, {48, 0}, 56, medal, std::to_string(i + 1));
        W::Label(r, "Player", "YOU", W::kLeft, {160, 0}, {120, 60}, 32, W::kInkSoft);
        StateLeaderboard::Row row;
        row.root = &rowRect->gameObject();
        row.value = W::Label(r, "Value", "0", W::kCentre, {20, 0}, {260, 64}, 44, W::kInk);
        row.date = W::Label(r, "Date", "", W::kRight, {-130, 0}, {240, 60}, 30, W::kInkSoft);
        rows.push_back(row);
    }
    engine::ui::Text* none = W::Label(card, "Empty", "Nothing posted yet \u2014 play a round!", W::kCentre,
                                      {0, top - 200}, {720, 60}, 36, W::kInkSoft);
    *empty = &none->gameObject();
}

GameState* BuildLeaderboard(ScreenBuild& b) {
    Transform* card = nullptr;
    auto* board = ScreensScene::CardPopup<StateLeaderboard>(b.world, "Leaderboard", {880, 1360},
                                                            "LEADERBOARDS", W::kPurple, card);
    Transform& c = *card;
    ScreensScene::CloseCross(c, "OnCloseClicked", [board] { board->OnCloseClicked(); });

    Board(c, 520, "BEST SCORE", "your best scores", board->BestScoreRows, &board->BestScoreEmpty);
    Board(c, -50, "HIGHEST NUMBER", "the biggest cubes you made", board->HighestRows, &board->HighestEmpty);
    W::TextButton(c, "OkButton", W::kBottom, {0, 90}, {400, 110}, W::kGreen, "OK", 52, "OnCloseClicked",
                  [board] { board->OnCloseClicked(); });
    return board;
}

}  // namespace

const ScreenRow& LeaderboardRow() {
    static const ScreenRow row{{"Leaderboard", true, {"OnCloseClicked"}}, &BuildLeaderboard};
    return row;
}

}  // namespace pellix
