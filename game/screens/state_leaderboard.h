#pragma once
/// The leaderboard screen of Play Games, as a pop-up of the game: the two
/// leaderboards kept on this device (best scores, and highest numbers
/// reached), best first, each with the day it was posted. Only the player's
/// own entries exist; nobody else is listed.

#include <vector>

#include "engine/object.h"
#include "engine/ui/text.h"
#include "game/screens/game_state.h"

namespace pellix {

class StateLeaderboard : public GameState {
public:
    /// Rows shown per leaderboard.
    static constexpr int kRows = 5;

    struct Row {
        engine::GameObject* root = nullptr;
        engine::ui::Text* value = nullptr;
        engine::ui::Text* date = nullptr;
    };
    /// Scene references: the rows of each board and their "nothing yet" lines.
    std::vector<Row> BestScoreRows;
    std::vector<Row> HighestRows;
    engine::GameObject* BestScoreEmpty = nullptr;
    engine::GameObject* HighestEmpty = nullptr;

    /// Fills the rows from the leaderboards.
    void OnEnter(bool isAnim) override;
    void OnExit(bool isAnim) override;
    void OnKeyBack() override { OnCloseClicked(); }
    void OnCloseClicked();

    /// "23 Dec 2026" from "2026-12-23"; the text itself when it is not such a date.
    static std::string DayText(const std::string& isoDay);
};

}  // namespace pellix
