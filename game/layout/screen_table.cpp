#include "game/layout/screen_table.h"

namespace pellix {

// Each row lives in the file that lays its screen out. The order is the
// build order: objects made earlier update and draw earlier among equals,
// so a new screen goes at the end.
const ScreenRow& GameRow();
const ScreenRow& HomeRow();
const ScreenRow& ShopRow();
const ScreenRow& PauseRow();
const ScreenRow& PiggyBankRow();
const ScreenRow& LeaderboardRow();
const ScreenRow& ShopHammerRow();
const ScreenRow& ShopHammerColorRow();
const ScreenRow& BoosterHammerRow();
const ScreenRow& BoosterHammerColorRow();
const ScreenRow& ContinueRow();
const ScreenRow& EndWithHighScoreRow();
const ScreenRow& GameOverRow();
const ScreenRow& TerminateRow();
const ScreenRow& StartFromRow();
const ScreenRow& ComplimentRow();
const ScreenRow& RatingRow();

const std::vector<const ScreenRow*>& ScreenTable() {
    static const std::vector<const ScreenRow*> k = {
        &GameRow(),          &HomeRow(),          &ShopRow(),
        &PauseRow(),         &PiggyBankRow(),     &LeaderboardRow(),
        &ShopHammerRow(),    &ShopHammerColorRow(), &BoosterHammerRow(),
        &BoosterHammerColorRow(), &ContinueRow(), &EndWithHighScoreRow(),
        &GameOverRow(),      &TerminateRow(),     &StartFromRow(),
        &ComplimentRow(),    &RatingRow(),
    };
    return k;
}

}  // namespace pellix
