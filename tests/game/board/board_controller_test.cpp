/*
 * Plays the board through its public calls and simulated touches, stepping the game clock by hand
 * and checking the result after each stretch. Play puts a waiting cube at the top, a touch-down
 * followed by a touch-up shoots it into Blocks(), and a delayed "CreateInitBlock" tween brings the
 * next one. The tests follow that cycle through dragging, landing, the drop timer, merging and a
 * new game, and also cover the spawn range and the coin counter. Random results are made
 * repeatable by booting with a fixed seed.
 */
#include "board_fixture.h"

#include "engine/random.h"
#include "game/audio_ui/audio_system.h"
#include "engine/tween.h"
#include "game/scenes/game_scene.h"

using namespace pellix;
using pellix::testing::BoardTest;

using BoardControllerTest = BoardTest;

TEST_F(BoardControllerTest, SpawnRangeRules) {
    BlockIndexController* r = BlockIndexController::instance();
    r->Init();
    int seen[6] = {};
    // An even spread would give about 833 draws for each of the six offsets. The floor of 500
    // leaves room for the deliberate lean towards small numbers while still catching an offset
    // that hardly ever comes.
    for (int i = 0; i < 5000; ++i) {
        int v = r->ValidIndex();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 5);
        ++seen[v];
    }
    for (int i = 0; i < 6; ++i) EXPECT_GT(seen[i], 500) << "offset " << i << " is reachable";
    EXPECT_GT(seen[0], seen[5]) << "small numbers come more often";

    EXPECT_FALSE(r->OnHighestIndexChange(12));
    EXPECT_EQ(r->BotLimit(), 0);
    // Index 13 is the first to move the range, from 0 at the bottom to 1. Reporting 13 again must
    // not move it a second time.
    EXPECT_TRUE(r->OnHighestIndexChange(13));
    EXPECT_EQ(r->BotLimit(), 1);
    EXPECT_EQ(r->TopLimit(), 7);
    EXPECT_EQ(r->IndexToRemoveSmallBlock(), 14);
    EXPECT_FALSE(r->OnHighestIndexChange(13));
    EXPECT_EQ(r->BotLimit(), 1);
}

TEST_F(BoardControllerTest, NewGameWaitsWithAPoppingCubeInTheRange) {
    gm->Play();
    Block* w = gm->CurrentInitBlock();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(gm->IsStarted());
    EXPECT_LE(w->Index(), 5);
    EXPECT_TRUE(w->CanShoot());
    // No frame has run since Play, so the pop-in tween is still at its starting scale.
    EXPECT_FLOAT_EQ(w->transform().localScale().x, 0) << "pops in from nothing";
    Seconds(0.3f);
    EXPECT_NEAR(w->transform().localScale().x, 1, 1e-4);
    EXPECT_EQ(w->transform().position(), gm->InitPos);
    EXPECT_TRUE(w->Rig->constraints() == Block::HeldConstraints);
}

TEST_F(BoardControllerTest, DragMovesTheCubeClampedAndMeasuredFromEachTouchDown) {
    gm->Play();
    Block* w = gm->CurrentInitBlock();
    // The drag scale is 0.012 units per pixel: 50 px give 0.6, and 1000 px would give 12 without
    // the clamp. No frames are needed, as the cube moves within the input call.
    engine::Input::PointerDown({100, 1500});
    engine::Input::PointerMove({150, 1000});  // vertical movement is ignored
    EXPECT_NEAR(w->transform().position().x, 0.6f, 1e-5);
    EXPECT_FLOAT_EQ(w->transform().position().y, gm->InitPos.y);
    engine::Input::PointerMove({1100, 1500});
    EXPECT_FLOAT_EQ(w->transform().position().x, 2.0f) << "1000 px right is clamped at 2, not 12";
    engine::Input::PointerMove({-900, 1500});
    EXPECT_FLOAT_EQ(w->transform().position().x, -2.0f);
    // Lifting without a shot is impossible here, so re-touch through the handlers.
    gm->OnTouchDown({700, 1500});
    gm->OnTouchMove({710, 1500});
    // Ten pixels give 0.12 from the centre. Had the drag gone on from the cube's last place at -2,
    // the result would be -1.88.
    EXPECT_NEAR(w->transform().position().x, 0.12f, 1e-5) << "a new touch-down measures afresh";
}

TEST_F(BoardControllerTest, TouchUpShootsOnlyAfterATouchDownAndNeverWhileSuspended) {
    gm->Play();
    Frames(20);
    gm->OnTouchUp();
    EXPECT_TRUE(gm->Blocks().empty()) << "a touch-up without a touch-down does not shoot";

    gm->SetDisableTouch(true);
    gm->OnTouchDown({540, 900});
    gm->OnTouchUp();
    EXPECT_TRUE(gm->Blocks().empty());
    gm->SetDisableTouch(false);
    // The touch-down came while touches were suspended, so lifting the suspension must not leave a
    // gesture that this touch-up could complete.
    gm->OnTouchUp();
    EXPECT_TRUE(gm->Blocks().empty()) << "the suspended touch-up still ended the gesture";

    gm->OnTouchDown({540, 900});
    gm->OnTouchUp();
    ASSERT_EQ(gm->Blocks().size(), 1u);
    Block* shot = gm->Blocks()[0];
    EXPECT_TRUE(shot->IsShooting());
    // Checked before any frame runs, so gravity has not yet changed the launch speed.
    EXPECT_FLOAT_EQ(shot->Rig->velocity().y, -20);
    EXPECT_EQ(gm->CurrentInitBlock(), nullptr);
}

TEST_F(BoardControllerTest, NextCubeComesExactlyPointThreeSecondsAfterAShot) {
    gm->Play();
    Frames(20);
    ShootAt(0);
    // 17 frames are about 0.283 s, just short of the delay.
    Frames(17);
    EXPECT_EQ(gm->CurrentInitBlock(), nullptr);
    Frames(1);
    EXPECT_NE(gm->CurrentInitBlock(), nullptr) << "18 frames of 1/60 s are 0.3 s";
}

TEST_F(BoardControllerTest, ShotCubeLandsOnTheFloorAndSettles) {
    gm->Play();
    Frames(20);
    AudioSystem::TakeRequested();
    ShootAt(OffsetFor(-1.0f));
    Seconds(0.6f);  // well inside the one-second shooting window
    ASSERT_EQ(gm->Blocks().size(), 1u);
    EXPECT_FALSE(gm->Blocks()[0]->IsShooting()) << "the floor contact is the landing";
    auto sounds = AudioSystem::TakeRequested();
    // The landing sound may stand anywhere in the list, since other sounds can be requested in the
    // same stretch.
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "put"), sounds.end());
    Seconds(2.4f);
    ASSERT_FALSE(gm->Blocks().empty());
    Block* b = gm->Blocks()[0];
    EXPECT_NEAR(b->transform().position().x, -1.0f, 0.05f);
    EXPECT_NEAR(b->transform().position().y, 0.5f, 0.05f);
    EXPECT_FALSE(b->IsShooting());
    EXPECT_NEAR(b->transform().position().z, 0, 1e-6) << "stays in the board plane";
}

TEST_F(BoardControllerTest, NewGameFinishesPendingSpawnAndMergeBeforeClearing) {
    gm->Play();
    // Index 2 is the number 8. The centres are 1.02 apart, so the two cubes are close enough to
    // meet and start merging within a few frames.
    gm->RestoreBlock({-1, 0.5f, 0}, {0, 0, 0}, 2);
    gm->RestoreBlock({0.02f, 0.5f, 0}, {0, 0, 0}, 2);
    Frames(3);
    ASSERT_TRUE(engine::Tweens().IsTweening("Match")) << "the two 8s are merging";
    Frames(10);
    ShootAt(OffsetFor(2));
    ASSERT_TRUE(engine::Tweens().IsTweening("CreateInitBlock"));
    // Both delayed actions are still able to add a cube. If the board were cleared before they
    // were finished, a late one would put its cube into the new game.
    gm->StartNewGame();
    EXPECT_FALSE(engine::Tweens().IsTweening("Match"));
    EXPECT_FALSE(engine::Tweens().IsTweening("CreateInitBlock"));
    EXPECT_TRUE(gm->Blocks().empty()) << "no merged cube survives into the new game";
    EXPECT_EQ(gm->Score(), 0);
    ASSERT_NE(gm->CurrentInitBlock(), nullptr);
    // A second of play gives any callback left over from the old game time to show itself.
    Seconds(1);
    EXPECT_TRUE(gm->Blocks().empty());
    int live = GPoolManager::instance()->SpawnedCount(GameScene::BlockTemplate());
    EXPECT_EQ(live, 1) << "only the waiting cube is out of the pool";
}

TEST_F(BoardControllerTest, CoinCubeCounterPausesWhileACoinIsOnTheBoard) {
    gm->Play();
    EXPECT_EQ(gm->InitBlockCount(), 1);
    int coins = 0;
    // The limit of 60 ends the loop even if no coin ever comes, and the assertion after it then
    // fails.
    for (int shot = 0; shot < 60 && !gm->IsHasCoinOnBoard(); ++shot) {
        gm->CreateInitBlock(-1);
        if (gm->CurrentInitBlock()->HasCoin()) ++coins;
    }
    ASSERT_TRUE(gm->IsHasCoinOnBoard()) << "a coin turns up once the counter passes 10";
    EXPECT_EQ(coins, 1);
    // Dealing the coin cube sets the counter back to zero, and it stays there through the next
    // twenty cubes.
    EXPECT_EQ(gm->InitBlockCount(), 0);
    for (int i = 0; i < 20; ++i) {
        gm->CreateInitBlock(-1);
        EXPECT_FALSE(gm->CurrentInitBlock()->HasCoin());
    }
    EXPECT_EQ(gm->InitBlockCount(), 0) << "the counter stands still while the coin is on the board";
}

TEST_F(BoardControllerTest, CoinNeverComesBeforeTheCounterPassesTen) {
    // Whether a coin comes is partly chance, so one lucky seed would prove little.
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        Boot(seed);
        gm->Play();
        // Play already dealt the first cube, so nine more bring the counter to exactly 10, which
        // is not yet past the limit.
        for (int i = 0; i < 9; ++i) gm->CreateInitBlock(-1);
        EXPECT_EQ(gm->InitBlockCount(), 10);
        EXPECT_FALSE(gm->IsHasCoinOnBoard());
    }
}

TEST_F(BoardControllerTest, DropTimerShotDuringADragEndsTheGesture) {
    gm->Play();
    Frames(20);
    ShootAt(0);
    // Longer than the 0.3 s spawn delay, so there is a new cube to drag.
    Seconds(0.5f);
    engine::Input::PointerDown({540, 1200});
    engine::Input::PointerMove({600, 1200});
    Block* w = gm->CurrentInitBlock();
    ASSERT_NE(w, nullptr);
    Seconds(3.2f);  // the timer drops it while the finger is still down
    EXPECT_EQ(gm->Blocks().size(), 2u);
    Seconds(0.4f);
    Block* next = gm->CurrentInitBlock();
    ASSERT_NE(next, nullptr);
    // Had the old gesture survived, a move this long would push the new cube to the clamp at 2.
    engine::Input::PointerMove({900, 1200});
    EXPECT_FLOAT_EQ(next->transform().position().x, gm->InitPos.x) << "no drag without a new touch-down";
    // The finger lifts only now, after its cube has gone, and this late touch-up must not shoot
    // the next one.
    engine::Input::PointerUp();
    EXPECT_EQ(gm->Blocks().size(), 2u);
}

TEST_F(BoardControllerTest, ExplosionsDoNotChangeTheNumbersDealt) {
    auto deal = [this](bool explode) {
        // Both runs start from the same seed, so the explosions are the only difference between
        // them.
        Boot(21);
        gm->Play();
        std::vector<int> dealt;
        for (int i = 0; i < 12; ++i) {
            if (explode) GPoolManager::instance()->Spawn(GameScene::ExplosionTemplate());
            Frames(2);
            gm->CreateInitBlock(-1);
            dealt.push_back(gm->CurrentInitBlock()->Index());
        }
        return dealt;
    };
    // If explosions drew from the same random sequence as the dealing, each one would shift the
    // draws after it and the two lists of twelve would part.
    EXPECT_EQ(deal(true), deal(false));
}
