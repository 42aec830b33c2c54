// A process plays games one after another (the bot plays twenty): the
// engine's one reset leaves nothing of the game before for the next.

#include <gtest/gtest.h>

#include "engine/input.h"
#include "engine/process_state.h"
#include "engine/routine.h"
#include "engine/scene_manager.h"
#include "engine/time.h"
#include "engine/tween.h"

namespace engine {
namespace {

Routine Forever(int* n) {
    for (;;) {
        ++*n;
        co_await NextFrame();
    }
}

TEST(ProcessStateTest, ResetLeavesNothingOfTheGameBefore) {
    Time::SetTimeScale(0.25f);
    Time::BeginFrame(0.5f);
    Input::PointerDown({10, 10});
    float v = 0;
    Tweens().To([&v] { return v; }, [&v](float x) { v = x; }, 1.0f, 10.0f, Clock::Game);
    int ticks = 0;
    Routines().Start(Forever(&ticks));
    int built = 0;
    SceneManager::RegisterScene(7, "Before", [&built](World&) { ++built; });

    ResetProcessState();

    EXPECT_EQ(Time::frameCount(), 0);
    EXPECT_EQ(Time::time(), 0.0);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(Input::pointerPressed());
    EXPECT_EQ(Tweens().ActiveCount(), 0);
    EXPECT_EQ(Routines().Count(), 0);
    World world;
    SceneManager::LoadScene(world, 7);
    EXPECT_EQ(built, 0) << "a scene registered by the game before is still there";
    ResetProcessState();
}

}  // namespace
}  // namespace engine
