/*
 * Checks the object pool through the explosion effect: spawning, giving back and reuse, the errors
 * logged on misuse, and the effect's own return once its particles are gone. Both tests work on
 * the one pool instance, and the spawned and pooled counts are kept per template.
 */
#include "board_fixture.h"

#include "game/board/gpool_manager.h"
#include "game/scenes/game_scene.h"

using namespace pellix;
using pellix::testing::BoardTest;

using PoolTest = BoardTest;

TEST_F(PoolTest, ReusesGivenBackInstancesAndLogsEveryMisuse) {
    GPoolManager* pool = GPoolManager::instance();
    const ObjectTemplate* fx = GameScene::ExplosionTemplate();
    engine::GameObject* a = pool->Spawn(fx);
    engine::GameObject* b = pool->Spawn(fx);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b) << "two spawns without a give-back are two instances";
    EXPECT_TRUE(a->activeInHierarchy());
    EXPECT_EQ(a->transform().parent(), nullptr);

    pool->Despawn(a);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(a->transform().parent(), &pool->transform());
    EXPECT_EQ(pool->Spawn(fx), a) << "a given-back instance is reused";

    // Discards what was logged so far, so that the list below holds just the errors of the calls
    // that follow, in call order.
    engine::Log::TakeNew();
    pool->Despawn(b);
    // The second give-back finds the instance no longer handed out, so it is logged with the same
    // text as an object the pool never made.
    pool->Despawn(b);
    engine::GameObject* stranger = app_->engine().world().CreateObject("stranger");
    pool->Despawn(stranger);
    pool->Despawn(nullptr);
    EXPECT_EQ(pool->Spawn(nullptr), nullptr);
    std::vector<std::string> errors;
    for (const auto& l : engine::Log::TakeNew())
        if (l.level == engine::LogLevel::Error) errors.push_back(l.text);
    EXPECT_EQ(errors, (std::vector<std::string>{"Unknown Despawn Object", "Unknown Despawn Object",
                                                "Error Unable Despawn null Object",
                                                "Error Unable Spawn null Object"}));
    EXPECT_TRUE(stranger->activeSelf()) << "an object no pool handed out is left alone";
}

TEST_F(PoolTest, ExplosionGoesBackOnTheFrameAfterItsParticlesDie) {
    GPoolManager* pool = GPoolManager::instance();
    const ObjectTemplate* fx = GameScene::ExplosionTemplate();
    engine::GameObject* e = pool->Spawn(fx);
    auto* ps = e->GetComponent<engine::ParticleSystem>();
    ASSERT_TRUE(ps->IsAlive());
    int frames = 0;
    // The limit of 600 frames ends the loop if the particles never die.
    while (ps->IsAlive() && frames < 600) {
        Frames(1);
        ++frames;
    }
    ASSERT_LT(frames, 600);
    EXPECT_GT(frames, 10) << "the burst is seen for a while";
    // No frame runs after the loop, so the return must happen within the same step that ends the
    // particles.
    EXPECT_EQ(pool->SpawnedCount(fx), 0) << "given back by the frame its last particle died";
    EXPECT_EQ(pool->PooledCount(fx), 1);
}
