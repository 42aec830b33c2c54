/*
 * Checks what presses the player: the timer that drops the waiting cube, the warning when the pile
 * reaches the danger box, the end of the game and the continue after it. It also covers removing
 * cubes by number and what the cubes around them do. Tests build columns, then step frames until a
 * state is reached, and the expected frame counts rest on 60 frames a second.
 */
#include "board_fixture.h"

#include <cmath>

#include "engine/preferences.h"
#include "engine/time.h"
#include "game/persistence/game_data.h"
#include "game/scenes/game_scene.h"

using namespace pellix;
using pellix::testing::BoardTest;

namespace {

// Records pop-up names and shield calls instead of acting on them, so a finished game can be
// checked by what it asked for.
class PressureTest : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        gm->hooks.loadPopup = [this](const std::string& n, bool) { popups.push_back(n); };
        gm->hooks.enableShield = [this] { ++shields; };
        gm->Play();
        Frames(20);
    }
    /// A column of `rows` cubes of distinct numbers at x, bottom to top.
    void Tower(float x, const std::vector<int>& indexes) {
        // Rows are 1.02 apart, which leaves a small gap so that cubes do not start pressed into
        // each other; row 8 starts at 0.5 + 7 × 1.02 = 7.64. Neighbouring rows need different
        // numbers, or they merge as they settle.
        for (size_t r = 0; r < indexes.size(); ++r)
            gm->RestoreBlock({x, 0.5f + r * 1.02f, 0}, {0, 0, 0}, indexes[r]);
    }
    // Tests the condition before each frame, so a state already reached gives 0. The result is the
    // number of frames run, or -1 when the limit passes, which is why callers check for at least
    // 0.
    int FramesUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return i;
            Frames(1);
        }
        return -1;
    }
    void ShootIndexAt(int index, float x) {
        gm->CurrentInitBlock()->SetIndex(index);
        ShootAt(OffsetFor(x));
    }
    std::vector<std::string> popups;
    int shields = 0;
};

}  // namespace

TEST_F(PressureTest, NoDropBeforeTheFirstShotThenEveryThreeSeconds) {
    // More than three times the drop interval, so a timer that ran before the first shot would
    // show.
    Seconds(10);
    EXPECT_TRUE(gm->Blocks().empty()) << "the first cube waits for the player";
    EXPECT_FLOAT_EQ(gm->ImageCoutDown->fillAmount, 1);

    ShootAt(OffsetFor(-2));
    Seconds(0.3f);
    EXPECT_TRUE(gm->CanDropTimerTick()) << "ticking once the gauge has refilled";
    Seconds(1.5f);
    // The gauge empties evenly over 3 s, so 1.5 s of ticking leaves half of it.
    EXPECT_NEAR(gm->ImageCoutDown->fillAmount, 0.5f, 0.02f);
    int shotsBefore = static_cast<int>(gm->Blocks().size());
    // The waiting cube joins the list only when it is let go, so a longer list marks the drop. The
    // remaining 1.5 s are 90 frames.
    int waited = FramesUntil([&] { return gm->Blocks().size() > static_cast<size_t>(shotsBefore); }, 400);
    ASSERT_GE(waited, 0);
    EXPECT_NEAR(waited, 90, 2) << "the waiting cube drops when the timer passes 3 s";
    // Emptied by the drop, and already refilling in the same frame.
    EXPECT_LT(gm->ImageCoutDown->fillAmount, 0.15f) << "the gauge is empty as it drops";
    EXPECT_FALSE(gm->CanDropTimerTick());
    Seconds(0.3f);
    EXPECT_TRUE(gm->CanDropTimerTick()) << "refilled over 0.3 s";
    EXPECT_GT(gm->ImageCoutDown->fillAmount, 0.99f);
}

TEST_F(PressureTest, SuspendedTouchStopsTheDropTimer) {
    ShootAt(0);
    Seconds(1);
    float before = gm->DropTimer();
    gm->SetDisableTouch(true);
    // Longer than the 3 s interval, so a timer still running would have dropped a second cube.
    Seconds(5);
    EXPECT_FLOAT_EQ(gm->DropTimer(), before);
    EXPECT_EQ(gm->Blocks().size(), 1u);
}

TEST_F(PressureTest, FullPileEndsTheGameAfterTheWholeWarning) {
    Tower(-2, {0, 1, 2, 3, 4, 5, 6, 7});
    int start = FramesUntil([&] { return gm->IsDanger(); }, 200);
    ASSERT_GE(start, 0) << "eight rows reach the danger box";
    // Stores a snapshot first, so that the empty one found at the end shows it was erased.
    GameData::SaveGame("{\"score\":4}");
    // 235 frames are about 3.92 s, just short of the full warning.
    Frames(235);
    EXPECT_FALSE(gm->IsFinish());
    EXPECT_TRUE(popups.empty());
    Frames(2);  // 3.94 s at 60 frames a second ends on frame 237
    EXPECT_TRUE(gm->IsFinish());
    EXPECT_EQ(popups, std::vector<std::string>{"Continue"});
    EXPECT_EQ(shields, 1);
    EXPECT_EQ(GameData::GetGameData(), "") << "a finished game keeps no snapshot";
    size_t n = gm->Blocks().size();
    ShootAt(0);
    Seconds(5);
    EXPECT_EQ(gm->Blocks().size(), n) << "no shots and no drops once finished";
}

TEST_F(PressureTest, MergeThatClearsTheBoxCallsOffTheWarning) {
    // The shot 16 sets off a chain down to the 128 in row 5.
    Tower(2, {0, 1, 2, 3, 6, 5, 4, 3});
    ASSERT_GE(FramesUntil([&] { return gm->IsDanger(); }, 200), 0);
    Seconds(1);
    // The 16 meets the 16 on top and makes 32, which joins the 32, 64 and 128 below in turn and
    // ends as a 256. Five cubes are left, too few to reach the box.
    ShootIndexAt(3, 2);
    ASSERT_GE(FramesUntil([&] { return !gm->IsDanger(); }, 120), 0) << "the chain emptied the box";
    Seconds(0.25f);
    EXPECT_NEAR(gm->SpriteWarning->color.a, 0, 1e-4) << "the warning fades out";
    // Longer than the whole warning, so one that was merely hidden would end the game here.
    Seconds(5);
    EXPECT_FALSE(gm->IsFinish());
    EXPECT_TRUE(popups.empty());
    EXPECT_EQ(gm->Score(), 32 + 64 + 128 + 256) << "the whole chain ran";
}

TEST_F(PressureTest, ShotFallingThroughTheBoxDoesNotWarn) {
    ShootAt(0);
    // Looks on every frame, since a warning that starts and is called off again would be missed by
    // one check at the end.
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        EXPECT_FALSE(gm->IsDanger());
    }
}

TEST_F(PressureTest, ContinueClearsTheTopOneCubeEveryTenthOfASecond) {
    Tower(-2, {0, 1, 2, 3, 4, 5, 6, 7});
    ASSERT_GE(FramesUntil([&] { return gm->IsFinish(); }, 400), 0);
    gm->OnContinue();
    EXPECT_EQ(gm->ReviveTime(), 1);
    EXPECT_FALSE(gm->IsFinish());
    // The rows rest at 0.5, 1.5 and so on, so those at 5.5, 6.5 and 7.5 go and five remain.
    EXPECT_EQ(gm->Blocks().size(), 5u) << "the three cubes above 4.5 leave the board at once";
    // Counts the cubes the pool has handed out, which includes the waiting one and those off the
    // board that have yet to burst. It therefore falls one by one while the board's list shrinks
    // at once.
    auto live = [] { return GPoolManager::instance()->SpawnedCount(GameScene::BlockTemplate()); };
    int before = live();
    engine::Time::SetTimeScale(0);  // explosions run on real time, under a pop-up too
    Frames(1);
    EXPECT_EQ(live(), before - 1);
    // Six frames are a tenth of a second, the gap between two bursts.
    Frames(6);
    EXPECT_EQ(live(), before - 2);
    Frames(6);
    EXPECT_EQ(live(), before - 3);
    engine::Time::SetTimeScale(1);
    ASSERT_GE(FramesUntil([&] { return !gm->IsDanger(); }, 60), 0);
    Seconds(2);
    EXPECT_FALSE(gm->IsDanger());
    EXPECT_FALSE(gm->IsFinish());
}

TEST_F(PressureTest, BoardOperations) {
    EXPECT_EQ(gm->GetLowestIndex(), -1);
    // Starts at a value no board gives, because -1 already stands for an empty one.
    int shown = -99;
    gm->hooks.hudUpdateButtonBooster = [&](int low) { shown = low; };
    gm->RestoreBlock({-2, 0.5f, 0}, {0, 0, 0}, 0);
    gm->RestoreBlock({0, 0.5f, 0}, {0, 0, 0}, 3);
    gm->RestoreBlock({2, 0.5f, 0}, {0, 0, 0}, 0);
    gm->CurrentInitBlock()->SetIndex(0);
    BlockIndexController::instance()->OnHighestIndexChange(13);  // range 1..6
    // Both 2s go in one call and the 16 stays, so the booster button is told 3 as the lowest
    // index. The range is raised beforehand because the waiting cube's new number follows from it.
    gm->Terminate();
    EXPECT_EQ(gm->Blocks().size(), 1u);
    EXPECT_EQ(gm->CurrentInitBlock()->Index(), 1) << "a waiting 2 becomes a 4";
    EXPECT_EQ(shown, 3);
    gm->HighlightBlockWithIndex(3);
    EXPECT_TRUE(gm->Blocks()[0]->Outline->outlineEnabled);
    gm->DisableHighlightBlockWithIndex(3);
    EXPECT_FALSE(gm->Blocks()[0]->Outline->outlineEnabled);
    gm->TerminateBlockWithIndex(3);
    EXPECT_EQ(shown, -1);
    EXPECT_TRUE(gm->Blocks().empty());
}

TEST_F(PressureTest, CubeLeftAloneAfterItsSupportGoesFallsDown) {
    gm->RestoreBlock({1, 0.5f, 0}, {0, 0, 0}, 2);
    gm->RestoreBlock({1, 1.52f, 0}, {0, 0, 0}, 4);
    Seconds(3);  // long enough to fall asleep
    // Kept as a pointer, because removing the lower cube shifts the places in the list.
    Block* top = gm->Blocks()[1];
    ASSERT_NEAR(top->transform().position().y, 1.5f, 0.05f);
    // A sleeping body is not moved by the physics step, so taking its support away has to wake it.
    // No shot was made, so no timed drop can disturb the column.
    gm->TerminateBlock(gm->Blocks()[0]);
    Seconds(2);
    EXPECT_NEAR(top->transform().position().y, 0.5f, 0.05f) << "no cube hovers where its support was";
}

// Cubes taken off the board burst a tenth of a second apart. One still
// waiting stays where it was and meets nothing: a shot let go into its place
// (the top of a column a continue clears reaches the waiting cube) used to
// be thrown out of the pit by the overlap.
TEST_F(PressureTest, CubeWaitingToBurstStaysAndMeetsNothing) {
    // The high cube is placed last so that it bursts last. Three gaps of a tenth of a second come
    // before its turn, about 18 frames, and the 12 frames watched below fall within that wait.
    for (float x : {0.0f, 1.02f, 2.04f}) gm->RestoreBlock({x, 0.5f, 0}, {0, 0, 0}, 3);
    gm->RestoreBlock({-1.94f, 9.07f, 0}, {0, 0, 0}, 3);
    Frames(1);
    Block* last = gm->Blocks().back();
    const engine::Vec3 at = last->transform().position();
    gm->TerminateBlockWithIndex(3);
    // Index 12 differs from the waiting cube's 3, so a merge cannot explain a change. At x -2 the
    // shot overlaps the cube at -1.94 almost fully, and any contact would push one of them aside.
    ShootIndexAt(12, -2);
    Block* shot = gm->Blocks().back();
    for (int f = 0; f < 12; ++f) {
        Frames(1);
        ASSERT_NEAR(last->transform().position().x, at.x, 1e-3f) << "frame " << f;
        ASSERT_NEAR(last->transform().position().y, at.y, 1e-3f) << "frame " << f;
        ASSERT_NEAR(shot->transform().position().x, -2, 1e-3f) << "frame " << f;
    }
    EXPECT_LT(shot->transform().position().y, at.y - 1) << "the shot went on down past it";
}
