/*
 * Drives an Engine through frames of exactly 1/60 s and checks what physics, trigger handlers,
 * tweens and picking rays make of the objects in its world. The fixture builds the boxes, and
 * small recording components added to them note which colliders their handlers were given, and in
 * what order. Tests change a transform, a collider or the time scale between calls to Frames, then
 * read transforms or those records. Game time and the tweens live outside the engine object, so
 * the fixture resets them; a leftover time scale of zero would stop the next test's physics.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/renderer.h"
#include "engine/routine.h"
#include "engine/time.h"
#include "engine/tween.h"

using namespace engine;

namespace {
// The tally runs on across steps until a test zeroes it, so it is compared with colliders times
// steps.
struct TriggerCounter : Component {
    int calls = 0;
    std::vector<std::string> others;
    void OnTriggerStay(Collider& other) override {
        ++calls;
        others.push_back(other.gameObject().name());
    }
};

// Switches `target` off the first time the trigger meets it.
struct SwitchOff : Component {
    Collider* target = nullptr;
    void OnTriggerStay(Collider& other) override {
        if (&other != target) return;
        // Cleared first, so the switch happens once. A test can then turn the collider on again
        // and it stays on, though this component is still listening.
        target = nullptr;
        other.SetEnabled(false);
    }
};

// Keeps colliders by address and in order of arrival, so tests can compare one step's sequence
// with the next. Addresses are only compared, never followed.
struct Seen : Component {
    std::vector<const Collider*> others;
    void OnTriggerStay(Collider& other) override { others.push_back(&other); }
    long Count(const Collider* c) const { return std::count(others.begin(), others.end(), c); }
};

// The engine is a member, so each test starts with a new one and an empty world.
class EngineFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        // Tween callbacks may hold references to the locals of the test that made them, so old
        // ones must go before a frame can run them.
        ResetTweens();
    }
    void TearDown() override { Time::Reset(); }

    // The solid box is added before the trigger, and tests count on that:
    // GetComponent<BoxCollider>() gives them the solid one. To reach the trigger they walk the
    // components and look at isTrigger.
    GameObject* Box(const char* name, Vec3 pos, bool dynamic, bool trigger) {
        GameObject* o = engine.world().CreateObject(name);
        o->transform().SetPosition(pos);
        if (dynamic) o->AddComponent<Rigidbody>();
        o->AddComponent<BoxCollider>();
        if (trigger) {
            auto* t = o->AddComponent<BoxCollider>();
            t->isTrigger = true;
            // Reaches 0.05 past the unit box on each side, so it overlaps neighbours that the
            // solid box does not touch.
            t->size = {1.1f, 1.1f, 1.1f};
        }
        return o;
    }
    void Frames(int n) {
        // The step is passed in and not read from a clock, so results do not hang on the speed of
        // the machine.
        for (int i = 0; i < n; ++i) engine.Frame(1.0f / 60);
    }
    Engine engine;
};
}  // namespace

TEST_F(EngineFrameTest, CubeFallsAndRestsOnFloorAndFreezesAtTimeScaleZero) {
    // One unit high and centred at -0.5, so its top is at y = 0 and a unit cube rests on it with
    // its centre at 0.5.
    GameObject* floor = Box("floor", {0, -0.5f, 0}, false, false);
    floor->GetComponent<BoxCollider>()->size = {10, 1, 1};
    GameObject* cube = Box("cube", {0, 3, 0}, true, false);
    Frames(1);
    EXPECT_EQ(engine.lastPhysicsSteps(), 1) << "a 1/60 s frame is one physics step";
    // Makes 180 frames in all, three seconds, for a drop of 2.5 units and the settling after it.
    Frames(179);
    EXPECT_NEAR(cube->transform().position().y, 0.5f, 0.05f);

    cube->transform().SetPosition({0, 3, 0});
    Time::SetTimeScale(0);
    Frames(30);
    EXPECT_EQ(engine.lastPhysicsSteps(), 0);
    EXPECT_FLOAT_EQ(cube->transform().position().y, 3.0f) << "no physics while game time stands still";
    Time::SetTimeScale(1);
    Frames(10);
    EXPECT_LT(cube->transform().position().y, 3.0f);
}

TEST_F(EngineFrameTest, TriggerStayReachesComponentsEveryStepUntilColliderIsDisabled) {
    GameObject* floor = Box("floor", {0, -0.5f, 0}, false, false);
    floor->GetComponent<BoxCollider>()->size = {10, 1, 1};
    GameObject* a = Box("a", {0, 0.5f, 0}, true, true);
    // b's solid box starts at 1.02 - 0.5 = 0.52. That is clear of a's solid box, which ends at
    // 0.5, but inside a's trigger, which ends at 0.55.
    Box("b", {1.02f, 0.5f, 0}, true, true);
    auto* counter = a->AddComponent<TriggerCounter>();
    // Three calls a step also means that a's trigger does not report a's own solid box, which it
    // encloses.
    Frames(10);
    // a's trigger overlaps b's solid box, b's trigger and the floor: three
    // colliders, every step.
    EXPECT_EQ(counter->calls, 30);
    counter->calls = 0;
    // Only the trigger goes; a's solid box stays and still lies in b's trigger. The count of zero
    // below thus shows too that b's trigger does not call a's handlers.
    for (auto& c : a->components())
        if (auto* bc = dynamic_cast<BoxCollider*>(c.get()); bc && bc->isTrigger) bc->SetEnabled(false);
    Frames(5);
    EXPECT_EQ(counter->calls, 0);
}

// Every overlapping pair reaches the trigger's handlers once a step, in the
// same order each step; a collider that one handler switches off reaches no
// later handler, and a teleported body is met, or left, on the next step.
TEST_F(EngineFrameTest, TriggerPairsReachHandlersOnceAStepAndFollowSwitchesAndTeleports) {
    GameObject* floor = Box("floor", {0, -0.5f, 0}, false, false);
    floor->GetComponent<BoxCollider>()->size = {10, 1, 1};
    GameObject* a = Box("a", {0, 0.5f, 0}, true, true);
    GameObject* b = Box("b", {1.02f, 0.5f, 0}, true, true);
    GameObject* c = Box("c", {-1.02f, 0.5f, 0}, true, false);
    // Added before Seen, because handlers are called in the order of the components: the switch
    // has to come first for Seen to miss the collider.
    auto* off = a->AddComponent<SwitchOff>();
    auto* seen = a->AddComponent<Seen>();
    const Collider* floorBox = floor->GetComponent<BoxCollider>();
    Collider* bSolid = b->GetComponent<BoxCollider>();
    const Collider* bTrigger = nullptr;
    for (auto& comp : b->components())
        if (auto* bc = dynamic_cast<BoxCollider*>(comp.get()); bc && bc->isTrigger) bTrigger = bc;
    const Collider* cSolid = c->GetComponent<BoxCollider>();

    Frames(3);
    // 3 steps of 4 colliders. An ASSERT, because the comparisons below read all 12 entries.
    ASSERT_EQ(seen->others.size(), 12u) << "floor, b's two boxes and c's, every step";
    for (const Collider* x : {floorBox, static_cast<const Collider*>(bSolid), bTrigger, cSolid})
        EXPECT_EQ(seen->Count(x), 3);
    // Sets the first step against the second, then against the third. Which collider comes first
    // is left open; only a change between steps fails.
    EXPECT_TRUE(std::equal(seen->others.begin(), seen->others.begin() + 4, seen->others.begin() + 4));
    EXPECT_TRUE(std::equal(seen->others.begin(), seen->others.begin() + 4, seen->others.begin() + 8));

    seen->others.clear();
    off->target = bSolid;
    Frames(3);
    EXPECT_FALSE(bSolid->enabled());
    EXPECT_EQ(seen->Count(bSolid), 0) << "switched off by the handler before it in the same step";
    // 3 steps of 3 colliders: b's solid box is missing from the first step too, the one in which
    // it was switched off.
    EXPECT_EQ(seen->others.size(), 9u);

    bSolid->SetEnabled(true);
    // Still above the floor, which runs from -5 to 5, but far out of reach of a's trigger.
    c->transform().SetPosition({-4, 0.5f, 0});
    seen->others.clear();
    Frames(1);
    EXPECT_EQ(seen->Count(bSolid), 1);
    EXPECT_EQ(seen->Count(cSolid), 0) << "teleported away";

    c->transform().SetPosition({-1.02f, 0.5f, 0});
    seen->others.clear();
    Frames(1);
    EXPECT_EQ(seen->Count(cSolid), 1) << "teleported back";
    EXPECT_EQ(seen->others.size(), 4u);
}

// A handler may change who listens on its own object in the middle of a
// step: the change holds from the very next call, for the pair being
// delivered and the object's later pairs alike.
TEST_F(EngineFrameTest, ListenersChangedByAHandlerHearTheRestOfTheStep) {
    struct Changer : Component {
        std::function<void()> once;
        void OnTriggerStay(Collider&) override {
            // Emptied before the call, so the change is made on the first pair only, and the
            // function runs from a local copy that its own effects on the component cannot
            // destroy.
            if (auto f = std::exchange(once, nullptr)) f();
        }
    };
    using Watch = std::function<Seen*()>;
    // arrange plants the change and returns a way to find the listener later, since in the first
    // case there is no listener until the step runs.
    struct Case {
        const char* what;
        std::function<Watch(GameObject&, Changer&)> arrange;
        size_t heard;  // of the step's three pairs: the floor and b's two boxes
    };
    // A count of 3, not 2, means the listener hears even the pair during which it was added or
    // enabled; 0 means a disabled one misses that pair as well.
    const Case cases[] = {
        {"added by a handler",
         [](GameObject& o, Changer& ch) {
             // Shared between the handler and the watcher, which both outlive this lambda. It
             // holds null until the handler has run, and the ASSERT below catches that.
             auto added = std::make_shared<Seen*>(nullptr);
             ch.once = [&o, added] { *added = o.AddComponent<Seen>(); };
             return Watch([added] { return *added; });
         },
         3},
        {"enabled by a handler before it",
         [](GameObject& o, Changer& ch) {
             Seen* s = o.AddComponent<Seen>();
             s->SetEnabled(false);
             ch.once = [s] { s->SetEnabled(true); };
             return Watch([s] { return s; });
         },
         3},
        {"disabled by a handler before it",
         [](GameObject& o, Changer& ch) {
             Seen* s = o.AddComponent<Seen>();
             ch.once = [s] { s->SetEnabled(false); };
             return Watch([s] { return s; });
         },
         0},
    };
    for (const Case& c : cases) {
        GameObject* floor = Box("floor", {0, -0.5f, 0}, false, false);
        floor->GetComponent<BoxCollider>()->size = {10, 1, 1};
        GameObject* a = Box("a", {0, 0.5f, 0}, true, true);
        GameObject* b = Box("b", {1.02f, 0.5f, 0}, true, true);
        // The Changer is added while the arguments are evaluated, before arrange adds Seen, so it
        // comes first among a's handlers in each case.
        Watch watched = c.arrange(*a, *a->AddComponent<Changer>());
        Frames(1);
        ASSERT_NE(watched(), nullptr) << c.what;
        EXPECT_EQ(watched()->others.size(), c.heard) << c.what;
        // The cases share one world and build at the same places, so the old boxes must be gone,
        // with a frame run, before the next ones come.
        for (GameObject* o : {floor, a, b}) engine.world().Destroy(o);
        Frames(1);
    }
}

// Building the server's bodies is skipped while nothing new has woken, but a
// box the server refused is tried again at every step until it can be built,
// and one added after everything was built is built at the next step.
TEST_F(EngineFrameTest, RefusedBoxesAreTriedAgainAndLateOnesBuilt) {
    GameObject* floor = Box("floor", {0, -0.5f, 0}, false, false);
    floor->GetComponent<BoxCollider>()->size = {10, 1, 1};
    GameObject* cube = engine.world().CreateObject("cube");
    cube->transform().SetPosition({0, 3, 0});
    cube->AddComponent<Rigidbody>();
    auto* flat = cube->AddComponent<BoxCollider>();
    flat->size = {1, 0, 1};
    Log::Reset();
    Frames(3);
    EXPECT_FALSE(flat->id().Valid()) << "no box of no height";
    // Nothing is added or switched on here, so the box can only be built because the step tries it
    // again.
    flat->size = {1, 1, 1};
    Frames(1);
    EXPECT_TRUE(flat->id().Valid()) << "tried again once its size is fixed";
    Frames(180);
    EXPECT_NEAR(cube->transform().position().y, 0.5f, 0.05f) << "and it stands on the floor";

    // Three units to the side of the resting cube, so neither disturbs the other.
    GameObject* late = Box("late", {3, 3, 0}, true, false);
    Frames(1);
    EXPECT_TRUE(late->GetComponent<BoxCollider>()->id().Valid());
    Log::Reset();
}

TEST_F(EngineFrameTest, RealClockTweensRunWhileGameClockOnesAndRoutinesWait) {
    float game = 0, real = 0;
    Tweens().To([&] { return game; }, [&](float v) { game = v; }, 1.0f, 0.5f, Clock::Game);
    Tweens().To([&] { return real; }, [&](float v) { real = v; }, 1.0f, 0.5f, Clock::Real);
    Time::SetTimeScale(0);
    // 40 frames are about 0.67 s, past the tween's 0.5 s, so the real one is done while the game
    // one has not moved from its start.
    Frames(40);
    EXPECT_FLOAT_EQ(game, 0.0f);
    EXPECT_FLOAT_EQ(real, 1.0f);
    Time::SetTimeScale(1);
    Frames(40);
    EXPECT_FLOAT_EQ(game, 1.0f);
}

TEST_F(EngineFrameTest, RayFromTheCameraThroughACubeOnScreenHitsIt) {
    std::string error;
    auto renderer = Renderer::CreateHeadless(1080, 1920, &error);
    ASSERT_TRUE(renderer) << error;
    Camera cam;
    cam.position = {0, 10, -19};
    cam.target = {0, 4, 0};
    renderer->SetCamera(cam);
    // The camera looks from z = -19 towards +z, so this box, with its front at -0.5, stands before
    // the one at z = 3.
    GameObject* near = Box("near", {1, 2, 0}, false, false);
    near->SetLayer(3);
    Box("behind", {1, 2, 3}, false, false)->SetLayer(3);
    // World point to pixel and pixel back to ray: the two conversions must agree for the ray to
    // pass through the box again.
    Vec2 px = renderer->WorldToScreen({1, 2, 0});
    Ray ray = renderer->ScreenPointToRay(px);
    // No frame has run, so the ray must find boxes that were only just created. The mask has one
    // bit for each layer: 1u << 3 lets layer 3 through.
    auto hit = Physics::Raycast(ray.origin, ray.direction, 1000, 1u << 3);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(&hit->collider->gameObject(), near) << "the nearer cube is the one picked";
    EXPECT_FALSE(Physics::Raycast(ray.origin, ray.direction, 1000, 1u << 4).has_value()) << "masked out";
    // From x = 0 the ray heads to x = -2 and on to the left, away from both boxes, so it misses
    // with every layer allowed.
    Vec2 empty = renderer->WorldToScreen({-2, 8, 0});
    Ray miss = renderer->ScreenPointToRay(empty);
    EXPECT_FALSE(Physics::Raycast(miss.origin, miss.direction, 1000, Physics::AllLayers).has_value());
}

TEST_F(EngineFrameTest, SleepingBodyKeepsItsPoseAndStillFollowsCodeAndBulletSwitches) {
    GameObject* floor = Box("floor", {0, -0.5f, 0}, false, false);
    floor->GetComponent<BoxCollider>()->size = {10, 1, 1};
    GameObject* cube = Box("cube", {0, 0.5f, 0}, true, false);
    auto* rb = cube->GetComponent<Rigidbody>();
    Frames(120);
    ASSERT_TRUE(rb->IsSleeping());
    const Vec3 rest = cube->transform().position();
    // Equal positions would not reveal a rewrite with the same values; the version does.
    const std::uint64_t version = cube->transform().version();
    Frames(10);
    EXPECT_EQ(cube->transform().version(), version) << "a sleeping body's pose is not rewritten";
    EXPECT_EQ(cube->transform().position(), rest);

    // Moved by code while asleep: the body goes there and falls from there.
    cube->transform().SetPosition({2, 3, 0});
    // Tilted so that the landing is tested as well: at 30 degrees the centre would stand at about
    // 0.68, so 0.5 means the cube has come to lie flat.
    cube->transform().SetLocalEulerAngles({0, 0, 30});
    Frames(1);
    EXPECT_NEAR(cube->transform().position().x, 2, 1e-4);
    EXPECT_LT(cube->transform().position().y, 3);
    EXPECT_GT(cube->transform().position().y, 2.9f);
    Frames(180);
    EXPECT_NEAR(cube->transform().position().y, 0.5f, 0.05f);

    // Set on the component, then read from the physics world, so the check covers the way from one
    // to the other, in both directions.
    rb->bullet = true;
    Frames(1);
    EXPECT_TRUE(Physics::world()->IsBullet(rb->id()));
    rb->bullet = false;
    Frames(1);
    EXPECT_FALSE(Physics::world()->IsBullet(rb->id()));
}
