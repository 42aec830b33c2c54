// The bot plays many games in one process: each game starts as it would in a
// fresh process, with nothing of the game before it.

#include "board_fixture.h"

#include "engine/log.h"
#include "engine/preferences.h"
#include "game/ads/piggy_bank_controller.h"
#include "game/screens/state_booster_hammer_color.h"
#include "game/screens/state_compliment.h"

namespace pellix::testing {
namespace {

int LaunchWarnings() {
    int n = 0;
    for (const auto& l : engine::Log::All()) n += l.level == engine::LogLevel::Warning;
    return n;
}

class NextGameTest : public GameTest {};

TEST_F(NextGameTest, StartsWithNothingOfTheGameBefore) {
    // A bad stored piggy bank amount is warned about once per game, and the
    // pop-ups' last subjects are the previous game's.
    engine::Preferences::SetString(PiggyBankController::PROGRESS, "lots");
    EXPECT_EQ(PiggyBankController::GetPiggybankProgress(), 0);
    StateCompliment::Index = 9;
    StateBoosterHammerColor::TerminatedIndex = 3;
    engine::Log::Reset();
    Boot();  // the next game, over the same folder
    EXPECT_EQ(PiggyBankController::GetPiggybankProgress(), 0);
    EXPECT_EQ(LaunchWarnings(), 1) << "the next game is told about the bad amount too";
    EXPECT_EQ(StateCompliment::Index, 0);
    EXPECT_EQ(StateBoosterHammerColor::TerminatedIndex, 0);
}

}  // namespace
}  // namespace pellix::testing
