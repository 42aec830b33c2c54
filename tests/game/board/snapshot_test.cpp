/*
 * Drives a headless board and its stored text against each other. A test plants text with
 * `GameData::SaveGame` or sets cubes with `RestoreBlock`, starts the game with `Play`, then reads
 * the cubes, score, waiting cube and log. `Boot` builds a new game over the same data folder, so
 * text stored before it is what the next `Play` finds; planting therefore has to come before
 * `Play`. A board has to have scored before it can be saved, which is why several tests merge two
 * cubes first.
 */
#include "board_fixture.h"

#include <nlohmann/json.hpp>

#include "engine/tween.h"
#include "game/board/constant.h"
#include "game/persistence/game_data.h"

using namespace pellix;
using pellix::testing::BoardTest;

namespace {
// Key order and number spelling matter, because a test compares the written text with this one
// byte for byte. The fractions -0.25 and 0.5 are exact in binary, so a trip through float leaves
// their digits alone.
constexpr const char* kExample =
    R"({"gameDuration":0,"score":136,"currentNumIndex":3,"blocks":[{"posX":-0.25,"posY":0.5,"posZ":0,"rotX":0,"rotY":0,"rotZ":90,"index":5}],"highestIndex":6,"reviveTime":0})";

using SnapshotTest = BoardTest;

// `rfind` with position 0 can match only at the start, so this is a starts-with test that does not
// search the whole line. Entries stay in the log across `Boot`, so a test that boots again resets
// the log first if an old entry could match.
bool Logged(engine::LogLevel level, const std::string& prefix) {
    for (const auto& l : engine::Log::All())
        if (l.level == level && l.text.rfind(prefix, 0) == 0) return true;
    return false;
}
}  // namespace

TEST_F(SnapshotTest, ExampleBoardRestoresAndIsWrittenBackByteForByte) {
    GameData::SaveGame(kExample);
    gm->Play();
    ASSERT_EQ(gm->Blocks().size(), 1u);
    Block* b = gm->Blocks()[0];
    EXPECT_EQ(b->Index(), 5);
    EXPECT_EQ(b->transform().position(), engine::Vec3(-0.25f, 0.5f, 0));
    EXPECT_FLOAT_EQ(b->transform().localEulerAngles().z, 90);
    EXPECT_EQ(gm->CurrentInitBlock()->Index(), 3);
    EXPECT_EQ(gm->Score(), 136);
    EXPECT_TRUE(gm->IsStarted());
    EXPECT_TRUE(Logged(engine::LogLevel::Info, std::string("LOAD \n ") + kExample));

    // No frame runs between `Play` and this save, so physics has not moved the restored cube.
    gm->SaveGame(false);
    EXPECT_EQ(GameData::GetGameData(), kExample);
    EXPECT_TRUE(Logged(engine::LogLevel::Warning, kExample)) << "the stored text is logged";
}

TEST_F(SnapshotTest, RoundTripKeepsEveryCubeWhereItRests) {
    gm->Play();
    gm->RestoreBlock({-2, 0.5f, 0}, {0, 0, 0}, 3);
    gm->RestoreBlock({0, 0.5f, 0}, {0, 0, 30}, 1);
    gm->RestoreBlock({2, 0.5f, 0}, {0, 0, 0}, 2);
    gm->RestoreBlock({0, 1.6f, 0}, {0, 0, 0}, 3);
    gm->RestoreBlock({0.02f, 3.0f, 0}, {0, 0, 0}, 3);  // will merge with the one below
    Seconds(2);
    // At score 0 `SaveGame` writes nothing, and the parse below would then throw on an empty text;
    // the merge of the two upper cubes of index 3 provides the score.
    ASSERT_GT(gm->Score(), 0);
    gm->SaveGame(false);
    std::string text = GameData::GetGameData();
    auto before = nlohmann::json::parse(text);

    // A seed other than the default 7, so that a waiting cube drawn anew does not match merely
    // because the random sequence repeats.
    Boot(99);
    gm->Play();
    ASSERT_EQ(gm->Blocks().size(), before["blocks"].size());
    // Cubes come back in the order of the stored list, so entry i is compared with cube i.
    for (size_t i = 0; i < gm->Blocks().size(); ++i) {
        const auto& e = before["blocks"][i];
        Block* b = gm->Blocks()[i];
        EXPECT_EQ(b->Index(), e["index"].get<int>());
        EXPECT_FLOAT_EQ(b->transform().position().x, e["posX"].get<float>());
        EXPECT_FLOAT_EQ(b->transform().position().y, e["posY"].get<float>());
        EXPECT_NEAR(b->transform().localEulerAngles().z, e["rotZ"].get<float>(), 1e-3);
    }
    EXPECT_EQ(gm->Score(), before["score"].get<double>());
    EXPECT_EQ(gm->CurrentInitBlock()->Index(), before["currentNumIndex"].get<int>());
    // Still no frame since `Play`, so the second save sees the restored state itself. Comparing
    // whole texts also covers the fields not checked one by one above.
    gm->SaveGame(false);
    EXPECT_EQ(GameData::GetGameData(), text) << "restoring and saving again changes nothing";
}

TEST_F(SnapshotTest, NothingIsSavedAtScoreZeroOrOnceFinished) {
    gm->Play();
    // Only a marker, not a board: any write would replace it. It is stored after `Play` so that
    // the game does not try to load it.
    GameData::SaveGame("keep");
    gm->SaveGame(false);
    EXPECT_EQ(GameData::GetGameData(), "keep") << "score 0: the stored text stays";
    EXPECT_TRUE(gm->CurrentGameData().empty());

    // Two cubes of index 0, centres 1.02 apart, merge from 2 and 2 into a 4, which makes the score
    // 4. From here on the empty text can no longer be explained by a score of 0.
    gm->RestoreBlock({1, 0.5f, 0}, {0, 0, 0}, 0);
    gm->RestoreBlock({1, 1.52f, 0}, {0, 0, 0}, 0);
    Seconds(1);
    ASSERT_EQ(gm->Score(), 4);
    // Indices 1 to 8 differ, so the column cannot shrink by merging within itself. The top centre
    // starts at 0.5 + 7 * 1.02 = 7.64, high enough to end the game.
    for (int r = 0; r < 8; ++r) gm->RestoreBlock({-2, 0.5f + r * 1.02f, 0}, {0, 0, 0}, r + 1);
    Seconds(6);
    ASSERT_TRUE(gm->IsFinish());
    EXPECT_EQ(GameData::GetGameData(), "");
    app_->Pause(true);
    EXPECT_EQ(GameData::GetGameData(), "") << "leaving during the continue prompt saves nothing";
    Boot();
    gm->Play();
    EXPECT_TRUE(gm->Blocks().empty()) << "a finished game never comes back";
}

TEST_F(SnapshotTest, SnapshotTakenRightAfterAShotDrawsANewWaitingCube) {
    gm->Play();
    // The merge gives a score above 0, without which pausing would store nothing, and leaves one
    // cube on the board.
    gm->RestoreBlock({-1, 0.5f, 0}, {0, 0, 0}, 0);
    gm->RestoreBlock({-1, 1.52f, 0}, {0, 0, 0}, 0);
    Seconds(1);
    ShootAt(OffsetFor(2));
    // Five frames are a twelfth of a second: the cube has left, and no new one is waiting yet. The
    // save marks that with -1.
    Frames(5);
    app_->Pause(true);
    auto j = nlohmann::json::parse(GameData::GetGameData());
    EXPECT_EQ(j["currentNumIndex"], -1);
    EXPECT_EQ(j["blocks"].size(), 2u) << "the shot cube is on the board already";
    Boot(3);
    gm->Play();
    ASSERT_NE(gm->CurrentInitBlock(), nullptr);
    // Only the range is checked, since the index is drawn at random and not read from the text.
    EXPECT_LE(gm->CurrentInitBlock()->Index(), 5);
}

TEST_F(SnapshotTest, HighRecordRaisesTheRangeAndBlowsUpTheSmallCubes) {
    GameData::SaveGame(
        R"({"gameDuration":0,"score":99999,"currentNumIndex":0,"blocks":[)"
        R"({"posX":-2,"posY":0.5,"posZ":0,"rotX":0,"rotY":0,"rotZ":0,"index":0},)"
        R"({"posX":-1,"posY":0.5,"posZ":0,"rotX":0,"rotY":0,"rotZ":0,"index":1},)"
        R"({"posX":0,"posY":0.5,"posZ":0,"rotX":0,"rotY":0,"rotZ":0,"index":2},)"
        R"({"posX":1,"posY":0.5,"posZ":0,"rotX":0,"rotY":0,"rotZ":0,"index":14}],)"
        R"("highestIndex":14,"reviveTime":1})");
    // A highest index of 14 moves the range to 2 through 8. Of the stored cubes 0, 1, 2 and 14 the
    // first two lie below it and go, and the waiting cube 0 has to be replaced too.
    gm->Play();
    BlockIndexController* r = BlockIndexController::instance();
    EXPECT_EQ(r->BotLimit(), 2);
    EXPECT_EQ(r->TopLimit(), 8);
    ASSERT_EQ(gm->Blocks().size(), 2u) << "the 2 and the 4 are blown up";
    EXPECT_EQ(gm->Blocks()[0]->Index(), 2);
    // Index 14 is above the top limit of 8 and stays: that limit does not clear cubes from the
    // board.
    EXPECT_EQ(gm->Blocks()[1]->Index(), 14);
    EXPECT_GE(gm->CurrentInitBlock()->Index(), 2) << "a saved waiting 2 is below the range";
    EXPECT_EQ(gm->ReviveTime(), 1);
    EXPECT_FALSE(gm->CanDropTimerTick()) << "the restored cube waits for the player";
}

namespace {
// A board of `count` cubes on a grid five wide, row above row from the floor.
std::string Board(int count) {
    // Cube 7, for example, gets x = 7 % 5 - 2 = 0, y = 0.5 + 7 / 5 = 1.5 by integer division, and
    // index 0. Counting indices modulo 7 over rows of five keeps touching cubes different. The
    // keys left out here must stay optional for a board to load.
    std::string text = R"({"score":4,"blocks":[)";
    for (int i = 0; i < count; ++i) {
        if (i) text += ",";
        text += R"({"posX":)" + std::to_string(i % 5 - 2) + R"(,"posY":)" + std::to_string(0.5 + i / 5) +
                R"(,"index":)" + std::to_string(i % 7) + "}";
    }
    return text + "]}";
}
}  // namespace

// More cubes than the pit holds can only be forged, and each one beyond its
// room costs the physics dearly; a full pit still restores.
TEST_F(SnapshotTest, AStoredBoardWithMoreCubesThanThePitHoldsIsRefused) {
    GameData::SaveGame(Board(50));
    gm->Play();
    EXPECT_EQ(gm->Blocks().size(), 50u) << "ten full rows";

    Boot();
    // Clears what the first board logged, so the warning can only come from the refused one.
    engine::Log::Reset();
    // One past the limit. The message below spells out 65, so a change of the constant needs a
    // change there as well.
    GameData::SaveGame(Board(Constant::MAX_STORED_BLOCKS + 1));
    gm->Play();
    EXPECT_TRUE(gm->Blocks().empty());
    EXPECT_TRUE(Logged(engine::LogLevel::Warning, "stored board could not be read (65 cubes, more than the pit"));
}

TEST_F(SnapshotTest, UnreadableStoredBoardStartsANewGameWithAWarning) {
    // The texts fail at different stages: not JSON, not an object, wrong type, or out of range.
    // 1e39 is beyond float's largest value of about 3.4e38, while 1001 and 5000 fit an int and are
    // refused for their size alone.
    const char* bad[] = {"not json", "[1,2]", R"({"score":"lots"})",
                         R"({"score":4,"blocks":[{"posX":"a"}]})", R"({"score":4,"blocks":[{"index":-3}]})",
                         R"({"score":4,"blocks":{"index":1}})",
                         // Numbers that parse but that no save could have made, and that
                         // would not survive the trip to float or int and back.
                         R"({"score":4,"blocks":[{"posX":1e39,"index":1}]})",
                         R"({"score":4,"blocks":[{"rotZ":-1e300,"index":1}]})",
                         R"({"score":4,"blocks":[{"index":1001}]})", R"({"score":4,"blocks":[{"index":2.5}]})",
                         R"({"score":4,"highestIndex":1e12})", R"({"score":4,"highestIndex":5000})",
                         R"({"score":4,"currentNumIndex":1e300})", R"({"score":4,"reviveTime":-1})",
                         R"({"score":1e999})"};
    for (const char* text : bad) {
        // A fresh game and an empty log for each text, so no warning is carried over from the one
        // before.
        Boot();
        engine::Log::Reset();
        GameData::SaveGame(text);
        gm->Play();
        EXPECT_TRUE(gm->IsStarted()) << text;
        EXPECT_TRUE(gm->Blocks().empty()) << text;
        EXPECT_NE(gm->CurrentInitBlock(), nullptr) << text;
        EXPECT_TRUE(Logged(engine::LogLevel::Warning, "stored board could not be read")) << text;
    }
}

TEST_F(SnapshotTest, RestoredCoinCubeLosesItsCoin) {
    gm->Play();
    // Merged for the score, so that the later save is written.
    gm->RestoreBlock({-1, 0.5f, 0}, {0, 0, 0}, 0);
    gm->RestoreBlock({-1, 1.52f, 0}, {0, 0, 0}, 0);
    Seconds(1);
    gm->CurrentInitBlock()->OnInit(4, true);
    ASSERT_TRUE(gm->CurrentInitBlock()->HasCoin());
    gm->CurrentInitBlock()->SetCanShoot(true);
    // Lands at 1.5, away from the merged cube at -1, and index 4 does not match its index 1. The
    // coin cube is therefore not used up by a merge before the save.
    ShootAt(OffsetFor(1.5f));
    Seconds(2);
    gm->SaveGame(false);
    Boot();
    gm->Play();
    for (Block* b : gm->Blocks()) EXPECT_FALSE(b->HasCoin());
}
