/*
 * Exercises PhysicsWorld through its public calls: trigger lists, sleep and waking, constraints,
 * fast bodies, box and ray queries, stale handles and rejected input. Scene builds pits, static
 * boxes and cubes in a world of its own, and the main fixture inherits it, so a test body builds,
 * steps and reads back through the same world_. Trigger lists are read after a Step and compared
 * in sorted order. Tests about waking first step until the bodies sleep, because an awake body
 * would react anyway. Two tests build twin scenes with the same calls and require identical
 * results, and one long test checks the trigger list against an overlap test written here.
 */
#include "engine/physics_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "engine/log.h"

using namespace engine;

namespace {

// Step counts in the tests read as time through this: 60 steps are one simulated second, so
// Steps(120) gives a body two seconds to fall and settle.
constexpr float kDt = 1.0f / 60.0f;

// Handles of one body and its two boxes. They mean something only to the world that made them; the
// struct owns nothing and destroys nothing.
struct Cube {
    BodyId body;
    ColliderId solid;
    ColliderId trigger;
};

// A world with helpers to build a pit `width` cubes wide: floor top at y = 0,
// inner wall faces at x = ±width/2.
struct Scene {
    // For width 5 the walls are centred at x = ±3 with inner faces at ±2.5, and the floor runs
    // from -3.5 to 3.5, so it reaches under the full thickness of both walls. A second call would
    // overwrite the three handles and leave the first pit standing.
    void BuildPit(int width, float height = 30) {
        const float half = width * 0.5f;
        floor_ = Static({0, -0.5f}, {half + 1, 0.5f, 0.5f});
        leftWall_ = Static({-half - 0.5f, height / 2}, {0.5f, height / 2, 0.5f});
        rightWall_ = Static({half + 0.5f, height / 2}, {0.5f, height / 2, 0.5f});
    }

    // Each call makes a body of its own and returns just the collider; a test that needs the body
    // asks BodyOf for it.
    ColliderId Static(Vec2 at, Vec3 half, int layer = 0) {
        BodyId b = world_.CreateBody({.kind = BodyKind::Static, .position = at});
        return world_.AddBox(b, {.halfExtents = half, .layer = layer});
    }

    // The solid is the default box, 0.5 to each side, and the trigger reaches 0.02 further. Two
    // cubes standing face to face one unit apart therefore overlap by 0.02 trigger against solid
    // and by 0.04 trigger against trigger, which is how a cube notices neighbours it merely
    // touches.
    Cube MakeCube(Vec2 at, bool bullet = false) {
        Cube c;
        c.body = world_.CreateBody({.position = at, .bullet = bullet});
        c.solid = world_.AddBox(c.body, {});
        c.trigger =
            world_.AddBox(c.body, {.halfExtents = {0.52f, 0.52f, 0.52f}, .isTrigger = true});
        world_.SetConstraints(c.body, constraints::kPlanar);
        return c;
    }

    // Cubes spawned row by row with small gaps, column-major within a row.
    std::vector<Cube> MakePile(int width, int rows) {
        // Cube (row, column) lands at index row * width + column, bottom row first. Tests recover
        // the row as i / width and the column as i % width, so this order must stay.
        std::vector<Cube> pile;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < width; ++c) {
                // Rows start 1.02 apart and close up as the pile settles: row 3 is spawned at y =
                // 3.56 and comes to rest near 3.5. Columns have no gap at all.
                pile.push_back(MakeCube({ColumnX(width, c), 0.5f + r * 1.02f}));
            }
        }
        return pile;
    }

    // Columns are centred on x = 0. With width 5 they sit at -2, -1, 0, 1 and 2, so the outer
    // cubes touch the pit's inner faces at ±2.5.
    static float ColumnX(int width, int column) { return column - (width - 1) * 0.5f; }

    void Steps(int n) {
        for (int i = 0; i < n; ++i) world_.Step(kDt);
    }

    // Steps until nothing in `cubes` is awake; false if that never happens.
    bool SettleAsleep(const std::vector<Cube>& cubes, int maxSteps) {
        // The check follows the step, so at least one step is run even when the cubes already
        // sleep, and an empty list succeeds after that first step.
        for (int i = 0; i < maxSteps; ++i) {
            world_.Step(kDt);
            if (std::none_of(cubes.begin(), cubes.end(),
                             [&](const Cube& c) { return world_.IsAwake(c.body); })) {
                return true;
            }
        }
        return false;
    }

    // The world's own list is compared as it comes, without sorting, so expected lists are put in
    // the order it keeps: by the trigger's slot index, then by the other collider's. The argument
    // is a copy and the caller's list stays as it was.
    static std::vector<TriggerContact> Sorted(std::vector<TriggerContact> v) {
        std::sort(v.begin(), v.end(), [](const TriggerContact& a, const TriggerContact& b) {
            return a.trigger.index != b.trigger.index ? a.trigger.index < b.trigger.index
                                                      : a.other.index < b.other.index;
        });
        return v;
    }

    PhysicsWorld world_;
    // Filled in by BuildPit; a test that builds no pit must not rely on them.
    ColliderId floor_, leftWall_, rightWall_;
};

// Inheriting Scene lets a test body use the helpers and world_ by name. GoogleTest constructs a
// new fixture for each test, so no bodies carry over from one to the next.
class PhysicsWorldTest : public ::testing::Test, protected Scene {
protected:
    // The log is shared by the whole process, unlike world_, so lines from an earlier test are
    // dropped before they can be counted here.
    void SetUp() override { Log::Reset(); }
};

TEST_F(PhysicsWorldTest, TriggerStayListsEveryOverlapOnEveryStepEvenAsleep) {
    BuildPit(5);
    // a hugs the left wall, b sits right of it; both rest on the floor.
    Cube a = MakeCube({-2, 0.5f});
    Cube b = MakeCube({-1, 0.5f});
    // Two overlapping triggers give two entries, one from each side, while a trigger's overlap
    // with a solid gives one. A cube's own solid is not listed for its trigger. The left wall
    // appears because a's trigger reaches x = -2.52, past the wall face at -2.5.
    const std::vector<TriggerContact> expected = Sorted({
        {a.trigger, floor_},
        {a.trigger, leftWall_},
        {a.trigger, b.solid},
        {a.trigger, b.trigger},
        {b.trigger, floor_},
        {b.trigger, a.solid},
        {b.trigger, a.trigger},
    });
    // Latches once both cubes sleep in the same step. Without it the loop could pass having
    // compared only lists of awake cubes.
    bool sawAsleep = false;
    for (int i = 0; i < 240; ++i) {
        world_.Step(kDt);
        ASSERT_EQ(world_.TriggerContacts(), expected) << "step " << i;
        sawAsleep = sawAsleep || (!world_.IsAwake(a.body) && !world_.IsAwake(b.body));
    }
    EXPECT_TRUE(sawAsleep) << "overlaps must keep being reported after the pair sleeps";

    // At x = 1 the trigger of b spans 0.48 to 1.52, well clear of a's, which ends at -1.48. Both
    // pairs between the cubes must go, in both directions, and the contacts with floor and wall
    // must stay.
    world_.SetPose(b.body, {1, 0.5f}, 0);
    world_.Step(kDt);
    EXPECT_EQ(world_.TriggerContacts(),
              Sorted({{a.trigger, floor_}, {a.trigger, leftWall_}, {b.trigger, floor_}}));
}

TEST_F(PhysicsWorldTest, HeldCubeTriggerSeesStaticWallAndStaticPairsAreLeftOut) {
    BuildPit(5);
    Cube held = MakeCube({2, 5});
    // Freezing all axes keeps the cube in the air but must not make it count as static: its
    // trigger still has to report the static wall it reaches by 0.02.
    world_.SetConstraints(held.body, constraints::kAll);
    // A static trigger zone across the pit overlaps both walls and the held cube.
    BodyId zoneBody = world_.CreateBody({.kind = BodyKind::Static, .position = {0, 5}});
    // The zone spans x from -4 to 4 and so cuts through both walls at ±2.5. Neither wall is in the
    // expected list, because both sides of such a pair are static.
    ColliderId zone = world_.AddBox(zoneBody, {.halfExtents = {4, 0.2f, 0.5f}, .isTrigger = true});
    world_.Step(kDt);
    EXPECT_EQ(world_.TriggerContacts(), Sorted({{held.trigger, rightWall_},
                                                {held.trigger, zone},
                                                {zone, held.solid},
                                                {zone, held.trigger}}));
}

TEST_F(PhysicsWorldTest, DisabledCollidersAndInactiveBodiesDropOutOfTriggersAndQueries) {
    BuildPit(5);
    Cube a = MakeCube({-2, 0.5f});
    Cube b = MakeCube({-1, 0.5f});
    // Switching off both boxes leaves b with no shape, though its body is still active. It must
    // vanish from a's trigger list, from the box query and from a ray that asks for triggers too.
    world_.SetColliderEnabled(b.solid, false);
    EXPECT_FALSE(world_.ColliderEnabled(b.solid));
    world_.SetColliderEnabled(b.trigger, false);
    world_.Step(kDt);
    EXPECT_EQ(world_.TriggerContacts(), Sorted({{a.trigger, floor_}, {a.trigger, leftWall_}}));
    EXPECT_EQ(world_.OverlapBox({-1, 0.5f, 0}, {0.1f, 0.1f, 0.1f}, ~0u), std::vector<ColliderId>{});
    EXPECT_FALSE(world_.Raycast({-1, 0.5f, -5}, {0, 0, 1}, 10, ~0u, true));

    // Now b has its trigger back but not its solid, and a is inactive as a whole. The trigger of b
    // would still reach a's boxes, yet only the floor may be listed. An inactive body must also
    // report that it is not awake.
    world_.SetColliderEnabled(b.trigger, true);
    world_.SetBodyActive(a.body, false);
    world_.Step(kDt);
    EXPECT_EQ(world_.TriggerContacts(), Sorted({{b.trigger, floor_}}));
    EXPECT_EQ(world_.OverlapBox({-2, 0.5f, 0}, {0.1f, 0.1f, 0.1f}, ~0u), std::vector<ColliderId>{});
    EXPECT_FALSE(world_.IsAwake(a.body));
}

// Taking the support away from a sleeping cube must wake it, whichever way
// the support goes and whether it is another cube or a static ledge.
enum class Removal { Destroyed, Deactivated, Disabled, MovedAway };

// The bool picks a static ledge (true) or a frozen cube (false) as the support; the second value
// picks how it is taken away.
class PhysicsWorldSupport : public PhysicsWorldTest,
                            public ::testing::WithParamInterface<std::tuple<bool, Removal>> {};

TEST_P(PhysicsWorldSupport, CubeOnRemovedSupportFallsToTheFloor) {
    const auto [ledge, removal] = GetParam();
    BuildPit(5);
    BodyId support;
    ColliderId supportBox;
    if (ledge) {
        support = world_.CreateBody({.kind = BodyKind::Static, .position = {0, 3}});
        supportBox = world_.AddBox(support, {});
    } else {
        Cube lower = MakeCube({0, 3});
        world_.SetConstraints(lower.body, constraints::kAll);
        support = lower.body;
        supportBox = lower.solid;
    }
    // The support's top is at y = 3.5, so the upper cube starts 0.02 above its resting height of
    // 4.
    Cube upper = MakeCube({0, 4.02f});
    // The cube has to be asleep before the support goes. An awake one would fall whether or not
    // the removal wakes it.
    ASSERT_TRUE(SettleAsleep({upper}, 600));
    ASSERT_NEAR(world_.Position(upper.body).y, 4.0f, 0.02f);
    switch (removal) {
        case Removal::Destroyed:
            world_.DestroyBody(support);
            break;
        case Removal::Deactivated:
            world_.SetBodyActive(support, false);
            break;
        case Removal::Disabled:
            world_.SetColliderEnabled(supportBox, false);
            break;
        case Removal::MovedAway:
            // At x = -2 the support spans -2.5 to -1.5 and the upper cube -0.5 to 0.5, so the way
            // down to the floor is clear.
            world_.SetPose(support, {-2, 3}, 0);
            break;
    }
    Steps(120);
    EXPECT_NEAR(world_.Position(upper.body).y, 0.5f, 0.02f);
    EXPECT_NEAR(world_.Position(upper.body).x, 0.0f, 0.02f);
}

// kNames is indexed by the enum's value, so both must keep the same order: (true, Disabled)
// becomes "LedgeDisabled". GoogleTest needs these names to be unique and made of letters, digits
// and underscores.
std::string RemovalName(const ::testing::TestParamInfo<std::tuple<bool, Removal>>& p) {
    static const char* const kNames[] = {"Destroyed", "Deactivated", "Disabled", "MovedAway"};
    return std::string(std::get<0>(p.param) ? "Ledge" : "HeldCube") +
           kNames[static_cast<int>(std::get<1>(p.param))];
}

INSTANTIATE_TEST_SUITE_P(
    PhysicsRemoval, PhysicsWorldSupport,
    ::testing::Combine(::testing::Bool(),
                       ::testing::Values(Removal::Destroyed, Removal::Deactivated,
                                         Removal::Disabled, Removal::MovedAway)),
    RemovalName);

// A body moved by code wakes what rests against it where it was and where it
// goes, in one look at the broad phase for all its boxes: a sleeping cube
// between the two places, inside the span of both but touching neither,
// sleeps on.
TEST_F(PhysicsWorldTest, MovingABodyWakesWhatLiesWhereItWasAndWhereItGoesNotBetween) {
    struct Case {
        const char* what;
        bool cube;  // a frozen cube (two boxes, pinned by joints) or a static ledge
    };
    // Each case builds its own Scene, so the bodies of the ledge case cannot wake or block those
    // of the cube case. The fixture's own world_ stays empty here.
    for (const Case& c : {Case{"static ledge", false}, Case{"frozen cube", true}}) {
        Scene s;
        s.BuildPit(15);
        Cube left = s.MakeCube({-5, 0.5f}), middle = s.MakeCube({0, 0.5f}), right = s.MakeCube({5, 0.5f});
        BodyId mover;
        if (c.cube) {
            mover = s.MakeCube({-5, 1.5f}).body;
            s.world_.SetConstraints(mover, constraints::kAll);
        } else {
            mover = s.world_.CreateBody({.kind = BodyKind::Static, .position = {-5, 1.5f}});
            s.world_.AddBox(mover, {});
        }
        ASSERT_TRUE(s.SettleAsleep({left, middle, right}, 600)) << c.what;
        // The mover starts on top of the left cube and ends on top of the right one. Awake states
        // are read without a Step in between, so the waking has to happen inside SetPose itself.
        s.world_.SetPose(mover, {5, 1.5f}, 0);
        EXPECT_TRUE(s.world_.IsAwake(left.body)) << c.what << ": where it was";
        EXPECT_TRUE(s.world_.IsAwake(right.body)) << c.what << ": where it went";
        EXPECT_FALSE(s.world_.IsAwake(middle.body)) << c.what << ": between, touching neither";
    }
}

TEST_F(PhysicsWorldTest, DisabledSolidNeitherCollidesNorWeighsAndReenablingRestoresIt) {
    BuildPit(5);
    Cube cube = MakeCube({0, 0.5f});
    world_.SetMass(cube.body, 2);
    ASSERT_TRUE(SettleAsleep({cube}, 600));
    // The cube sleeps on the floor at this point, so switching the floor off must also wake it.
    // Half a second of falling then takes it more than one unit down.
    world_.SetColliderEnabled(floor_, false);
    Steps(30);
    EXPECT_LT(world_.Position(cube.body).y, -0.5f) << "falls through the disabled floor";
    world_.SetColliderEnabled(floor_, true);
    world_.SetPose(cube.body, {0, 2}, 0);
    // Clears the speed gained while falling through the floor, so the next fall starts from rest.
    world_.SetVelocity(cube.body, {0, 0});
    world_.SetColliderEnabled(cube.solid, false);
    EXPECT_FLOAT_EQ(world_.Mass(cube.body), 2) << "the mass override outlives collider changes";
    // Unlike the first cube, this one has no mass set by hand. With its solid off only the trigger
    // is left, and a trigger adds no weight.
    Cube plain = MakeCube({1, 2});
    world_.SetColliderEnabled(plain.solid, false);
    EXPECT_FLOAT_EQ(world_.Mass(plain.body), 1) << "nothing left to weigh: the default 1 kg";
    Steps(60);
    EXPECT_LT(world_.Position(cube.body).y, -0.5f) << "a body without solids still falls";
    EXPECT_LT(world_.Position(plain.body).y, -0.5f);
    world_.SetColliderEnabled(cube.solid, true);
    world_.SetPose(cube.body, {0, 2}, 0);
    Steps(120);
    EXPECT_NEAR(world_.Position(cube.body).y, 0.5f, 0.02f);
}

TEST_F(PhysicsWorldTest, HeldBodyIsImmovableAndReleasingRestoresAFallingBodyWithItsMass) {
    BuildPit(5);
    Cube held = MakeCube({0, 5});
    world_.SetMass(held.body, 3);
    Steps(15);  // caught in flight: it must stop dead, not drift on
    const Vec2 at = world_.Position(held.body);
    world_.SetConstraints(held.body, constraints::kAll);
    EXPECT_EQ(world_.Constraints(held.body), constraints::kAll);
    // Speeds given to a held body must have no effect. The loop below compares position, velocity
    // and angle exactly, so even a tiny drift or a nudge from the shot would fail.
    world_.SetVelocity(held.body, {5, 5});
    world_.SetAngularVelocityDeg(held.body, 90);
    Cube shot = MakeCube({0, 10}, true);
    world_.SetVelocity(shot.body, {0, -20});
    for (int i = 0; i < 180; ++i) {
        world_.Step(kDt);
        ASSERT_EQ(world_.Position(held.body), at) << "step " << i;
        ASSERT_EQ(world_.Velocity(held.body), Vec2(0, 0)) << "step " << i;
        ASSERT_EQ(world_.AngleDeg(held.body), 0) << "step " << i;
    }
    EXPECT_NEAR(world_.Position(shot.body).y, at.y + 1, 0.02f) << "the shot rests on it";

    // Releasing must bring back the mass of 3 set before the hold. The held cube then drops to the
    // floor and the shot, which rested on it, follows and ends one cube higher.
    world_.SetConstraints(held.body, constraints::kPlanar);
    EXPECT_FLOAT_EQ(world_.Mass(held.body), 3);
    Steps(180);
    EXPECT_NEAR(world_.Position(held.body).y, 0.5f, 0.02f);
    EXPECT_NEAR(world_.Position(shot.body).y, 1.5f, 0.03f);
}

// One constraint mask and the motions it must leave free; the name becomes the test's suffix.
struct ConstraintCase {
    const char* name;
    std::uint32_t mask;
    bool xMoves, yMoves, spins;
};

class PhysicsWorldConstraints : public ::testing::TestWithParam<ConstraintCase> {};

TEST_P(PhysicsWorldConstraints, FrozenAxesStayPutWhileFreeOnesMove) {
    const ConstraintCase& tc = GetParam();
    PhysicsWorld world({-5, -9.81f});  // pulls along both axes
    BodyId body = world.CreateBody({.position = {1, 2}});
    world.AddBox(body, {});
    world.SetConstraints(body, tc.mask);
    world.SetVelocity(body, {3, 3});
    // The velocity is read back before any step, so a frozen axis must already drop its part when
    // the velocity is set.
    EXPECT_EQ(world.Velocity(body).x == 0, !tc.xMoves);
    EXPECT_EQ(world.Velocity(body).y == 0, !tc.yMoves);
    world.SetAngularVelocityDeg(body, 90);
    // Half a second of free motion shifts the body by about 0.85 in x and 0.23 in y, the start
    // speed of 3 less the pull, and turns it by about 45 degrees. That clears the thresholds of
    // 0.1 and 1 below.
    for (int i = 0; i < 30; ++i) world.Step(kDt);
    const Vec2 p = world.Position(body);
    EXPECT_EQ(std::fabs(p.x - 1) > 0.1f, tc.xMoves) << "x = " << p.x;
    EXPECT_EQ(std::fabs(p.y - 2) > 0.1f, tc.yMoves) << "y = " << p.y;
    EXPECT_EQ(std::fabs(world.AngleDeg(body)) > 1, tc.spins) << world.AngleDeg(body);
    // For a free axis the tolerance of 1e9 turns the check off; a frozen one must stay within
    // 0.001 of where it began.
    EXPECT_NEAR(p.x, 1, tc.xMoves ? 1e9f : 1e-3f);
    EXPECT_NEAR(p.y, 2, tc.yMoves ? 1e9f : 1e-3f);
}

std::string ConstraintName(const ::testing::TestParamInfo<ConstraintCase>& p) {
    return p.param.name;
}

using namespace constraints;
// kNone and kPlanar expect the same free motion, so kPlanar must not hold anything that this test
// can see. Freezing must also work with or without kPlanar in the mask.
INSTANTIATE_TEST_SUITE_P(
    PhysicsMasks, PhysicsWorldConstraints,
    ::testing::Values(
        ConstraintCase{"None", kNone, true, true, true},
        ConstraintCase{"Planar", kPlanar, true, true, true},
        ConstraintCase{"FixedRotation", kPlanar | kFreezeRotationZ, true, true, false},
        ConstraintCase{"FreezeX", kPlanar | kFreezePositionX, false, true, true},
        ConstraintCase{"FreezeY", kFreezePositionY, true, false, true},
        ConstraintCase{"Pinned", kFreezePositionX | kFreezePositionY, false, false, true},
        ConstraintCase{"Held", kAll, false, false, false}),
    ConstraintName);

// A cube shot down at 20 u/s onto an 8-high pile in a 5-wide pit lands on top
// of its column and pushes nothing through anything.
class PhysicsWorldShot : public PhysicsWorldTest,
                         public ::testing::WithParamInterface<std::tuple<int, bool>> {};

TEST_P(PhysicsWorldShot, ShotNeverTunnelsThroughThePile) {
    const auto [column, bullet] = GetParam();
    const int width = 5, rows = 8;
    BuildPit(width);
    std::vector<Cube> pile = MakePile(width, rows);
    ASSERT_TRUE(SettleAsleep(pile, 900));
    // The last row starts at (rows - 1) * width, so column 2 gives index 37. That cube settles at
    // y = 7.5, and the shot must come to rest one above it, at rows + 0.5 = 8.5.
    const Cube& top = pile[(rows - 1) * width + column];
    Cube shot = MakeCube({ColumnX(width, column), 14}, bullet);
    world_.SetVelocity(shot.body, {0, -20});
    // The impact squashes the column for a frame or two; a cube passing
    // through another would be off its row by a whole cube.
    const float gapAllowed = bullet ? 0.05f : 0.2f;
    for (int step = 0; step < 240; ++step) {
        world_.Step(kDt);
        // Centres one unit apart mean the two cubes just touch. A bullet may sink in by 0.05 and
        // an ordinary body by 0.2.
        ASSERT_GT(world_.Position(shot.body).y - world_.Position(top.body).y, 1 - gapAllowed)
            << "step " << step;
        for (int i = 0; i < width * rows; ++i) {
            const Vec2 p = world_.Position(pile[i].body);
            ASSERT_NEAR(p.x, ColumnX(width, i % width), 0.1f) << "cube " << i << " step " << step;
            // The division is meant to be an integer one: it gives the row, so cube 37 is expected
            // near 0.5 + 7 = 7.5.
            ASSERT_NEAR(p.y, 0.5f + i / width, 0.25f) << "cube " << i << " step " << step;
        }
    }
    EXPECT_NEAR(world_.Position(shot.body).x, ColumnX(width, column), 0.05f);
    EXPECT_NEAR(world_.Position(shot.body).y, rows + 0.5f, 0.1f);
    EXPECT_FALSE(world_.IsAwake(shot.body)) << "the pile settles again after the hit";
}

// Columns 0 and 4 run along the walls and column 2 is the middle; each is shot with and without
// the bullet flag.
INSTANTIATE_TEST_SUITE_P(PhysicsShots, PhysicsWorldShot,
                         ::testing::Combine(::testing::Values(0, 2, 4), ::testing::Bool()));

// Wide pits matter: cubes packed face to face from wall to wall keep flipping
// their contacts on float noise, which is what used to keep piles awake.
class PhysicsWorldPile : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(PhysicsWorldPile, SettledPileSleepsWithoutJitterAndRunsAreIdentical) {
    // Plain variables: clang 14 cannot capture structured bindings.
    const int width = std::get<0>(GetParam());
    const int rows = std::get<1>(GetParam());
    // The ASSERT macros return from the enclosing function, which must return void, so the results
    // go out through a parameter. A failure ends this lambda and not the test.
    auto run = [width, rows](Scene& t, std::vector<Vec2>& out) {
        t.BuildPit(width);
        std::vector<Cube> pile = t.MakePile(width, rows);
        ASSERT_TRUE(t.SettleAsleep(pile, 600)) << "the pile never fell asleep";
        std::vector<Vec2> before;
        for (const Cube& c : pile) before.push_back(t.world_.Position(c.body));
        // Two more seconds after falling asleep. Positions are compared with those at the moment
        // of sleep and not with the last step, so slow creep adds up and is caught too.
        for (int i = 0; i < 120; ++i) {
            t.world_.Step(kDt);
            for (size_t k = 0; k < pile.size(); ++k) {
                const Vec2 p = t.world_.Position(pile[k].body);
                ASSERT_NEAR(p.x, before[k].x, 1e-3f) << "cube " << k << " step " << i;
                ASSERT_NEAR(p.y, before[k].y, 1e-3f) << "cube " << k << " step " << i;
                ASSERT_NEAR(t.world_.AngleDeg(pile[k].body), 0, 1) << "cube " << k;
                ASSERT_FALSE(t.world_.IsAwake(pile[k].body)) << "cube " << k << " step " << i;
            }
        }
        for (const Cube& c : pile) out.push_back(t.world_.Position(c.body));
    };
    std::vector<Vec2> first, second;
    Scene one, two;
    run(one, first);
    run(two, second);
    // Compares the final positions for equality, with no tolerance, so a result that depended on
    // addresses or leftover state would show.
    EXPECT_EQ(first, second) << "same calls must give the same results";
}

INSTANTIATE_TEST_SUITE_P(PhysicsPiles, PhysicsWorldPile,
                         ::testing::Values(std::tuple{5, 8}, std::tuple{15, 4},
                                           std::tuple{15, 10}));

TEST_F(PhysicsWorldTest, OverlapBoxHonoursLayersTriggersDepthAndRotation) {
    ColliderId a = Static({0, 0}, {0.5f, 0.5f, 0.5f}, 0);
    ColliderId b = Static({1.5f, 0}, {0.5f, 0.5f, 0.5f}, 3);
    BodyId tb = world_.CreateBody({.kind = BodyKind::Static, .position = {3, 0}, .angleDeg = 45});
    ColliderId t = world_.AddBox(tb, {.isTrigger = true, .layer = 5});
    const Vec3 all{0.75f, 0, 0}, allHalf{3, 1, 1};

    // The query spans x from -2.25 to 3.75 and so covers all three boxes. The result is compared
    // without sorting, so the order of the ids is part of what is tested.
    EXPECT_EQ(world_.OverlapBox(all, allHalf, ~0u), (std::vector<ColliderId>{a, b, t}));
    EXPECT_EQ(world_.OverlapBox(all, allHalf, (1u << 3) | (1u << 5)),
              (std::vector<ColliderId>{b, t}));
    EXPECT_EQ(world_.OverlapBox(all, allHalf, ~0u, false), (std::vector<ColliderId>{a, b}));
    EXPECT_EQ(world_.OverlapBox({0, 0, 2}, {0.5f, 0.5f, 0.4f}, ~0u), std::vector<ColliderId>{})
        << "boxes in front of the plane's depth do not overlap it";
    // The 45° box reaches 0.707 along X; its unrotated extent would stop at 0.5.
    EXPECT_EQ(world_.OverlapBox({3.65f, 0, 0}, {0.02f, 0.02f, 0.02f}, ~0u),
              std::vector<ColliderId>{t});
    // The query sits 0.45 from the box's centre on both axes. Turned by 45 degrees, the box covers
    // points whose two offsets add up to less than 0.707, and 0.9 is beyond that even after the
    // query's own size is taken off.
    EXPECT_EQ(world_.OverlapBox({3.45f, 0.45f, 0}, {0.02f, 0.02f, 0.02f}, ~0u),
              std::vector<ColliderId>{})
        << "the unrotated box's corner is outside the rotated box";
    // A query of no width at x = 1 lies exactly on the left face of b, which spans 1 to 2.
    EXPECT_EQ(world_.OverlapBox({1.0f, 0, 0}, {0, 0.2f, 0.2f}, ~0u), std::vector<ColliderId>{})
        << "a query exactly on shared faces touches, it does not overlap";
}

TEST_F(PhysicsWorldTest, RaycastFindsNearestBoxInThreeDimensions) {
    ColliderId near = Static({0, 0}, {0.5f, 0.5f, 0.5f}, 1);
    BodyId farBody = world_.CreateBody({.kind = BodyKind::Static, .position = {0, 0}});
    ColliderId far = world_.AddBox(farBody, {.center = {0, 0, 3}, .layer = 2});
    BodyId spun = world_.CreateBody({.kind = BodyKind::Static, .position = {4, 0}, .angleDeg = 45});
    ColliderId spunBox = world_.AddBox(spun, {});
    BodyId zoneBody = world_.CreateBody({.kind = BodyKind::Static, .position = {0, 0}});
    ColliderId zone = world_.AddBox(zoneBody, {.center = {0, 0, -2}, .isTrigger = true});

    // The direction has length 2, yet the distance must come out as 9.5, from z = -10 to the face
    // at -0.5: distances are in world units, whatever the direction's length. The ray passes
    // through the trigger at z = -2 without stopping.
    auto hit = world_.Raycast({0, 0, -10}, {0, 0, 2}, 100, ~0u);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, near);
    EXPECT_FLOAT_EQ(hit->distance, 9.5f);
    EXPECT_EQ(hit->point, Vec3(0, 0, -0.5f));

    hit = world_.Raycast({0, 0, -10}, {0, 0, 1}, 100, ~0u, true);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, zone) << "triggers count only when asked for";
    // The mask holds layer 2 alone, so the nearer box is passed over and the far one is hit on its
    // face at z = 2.5, a distance of 12.5.
    hit = world_.Raycast({0, 0, -10}, {0, 0, 1}, 100, 1u << 2);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, far);
    EXPECT_FLOAT_EQ(hit->distance, 12.5f);
    EXPECT_FALSE(world_.Raycast({0, 0, -10}, {0, 0, 1}, 100, 1u << 7));
    // The nearest solid face is 9.5 away, just beyond this reach of 9.4.
    EXPECT_FALSE(world_.Raycast({0, 0, -10}, {0, 0, 1}, 9.4f, ~0u));

    // A perspective ray from a camera above and in front, aimed at a point of
    // the spun box's front face that only the rotation fills.
    const Vec3 eye{0, 6, -10}, target{4.65f, 0, -0.5f};
    hit = world_.Raycast(eye, target - eye, 100, ~0u);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, spunBox);
    EXPECT_NEAR((hit->point - target).Length(), 0, 1e-4f);
    // Unturned, the box ends at x = 4.5. The ray is already at 4.65 when it gets to the front face
    // and x goes on growing, so it cannot meet the box further on.
    world_.SetPose(spun, {4, 0}, 0);
    EXPECT_FALSE(world_.Raycast(eye, target - eye, 100, ~0u)) << "unrotated, the ray misses";
}

TEST_F(PhysicsWorldTest, StaleHandlesAndBadInputChangeNothing) {
    BodyId first = world_.CreateBody({.position = {1, 1}});
    ColliderId firstBox = world_.AddBox(first, {.user = 7});
    world_.DestroyBody(first);
    BodyId second = world_.CreateBody({.position = {2, 2}});
    ColliderId secondBox = world_.AddBox(second, {.layer = 4, .user = 9});
    ASSERT_EQ(second.index, first.index) << "the slot is reused, so the stale handle is tested";
    ASSERT_EQ(secondBox.index, firstBox.index);

    // The old handles now name slots held by the second body. These calls must notice that and
    // leave the new owner alone, and lookups through a stale collider must give 0 or an empty
    // BodyId.
    world_.DestroyBody(first);
    world_.SetPose(first, {9, 9}, 0);
    world_.SetColliderEnabled(firstBox, false);
    EXPECT_FALSE(world_.IsValid(first));
    EXPECT_EQ(world_.BodyCount(), 1);
    EXPECT_EQ(world_.Position(second), Vec2(2, 2));
    EXPECT_TRUE(world_.ColliderEnabled(secondBox));
    EXPECT_EQ(world_.User(firstBox), 0u);
    EXPECT_EQ(world_.User(secondBox), 9u);
    EXPECT_EQ(world_.Layer(secondBox), 4);
    EXPECT_EQ(world_.BodyOf(secondBox), second);
    EXPECT_EQ(world_.BodyOf(firstBox), BodyId{});

    struct Bad {
        const char* why;
        BoxDef def;
    };
    // Each row spoils one field and leaves the others at their defaults, so a refusal can be
    // traced to that field. Layers are bits of a 32-bit mask, which makes 31 the highest valid
    // one.
    const Bad bad[] = {
        {"layer", {.layer = 32}},
        {"negative layer", {.layer = -1}},
        {"flat box", {.halfExtents = {0.5f, 0, 0.5f}}},
        {"no depth", {.halfExtents = {0.5f, 0.5f, 0}}},
        {"NaN size", {.halfExtents = {NAN, 0.5f, 0.5f}}},
        {"density", {.density = -1}},
        {"restitution", {.restitution = 2}},
    };
    for (const Bad& b : bad) {
        // Emptied for each row, so the line found below can only come from this AddBox.
        Log::Reset();
        EXPECT_FALSE(world_.AddBox(second, b.def).Valid()) << b.why;
        EXPECT_FALSE(Log::TakeNew().empty()) << b.why << " must be reported";
    }
    EXPECT_FALSE(world_.AddBox(first, {}).Valid());

    Log::Reset();
    world_.Step(0);
    world_.Step(NAN);
    EXPECT_EQ(Log::TakeNew().size(), 2u);
    EXPECT_EQ(world_.Position(second), Vec2(2, 2)) << "a rejected step moves nothing";
    // The mass must still be the one worked out from the box, which also shows that none of the
    // refused boxes above added to it.
    world_.SetMass(second, -1);
    EXPECT_FLOAT_EQ(world_.Mass(second), 1.0f) << "density 1 on a 1x1 box";
}

}  // namespace

// Overlaps are worked out again only where something moved or changed; the
// list must still be what testing every pair afresh gives, step after step,
// through sleeping piles, teleports, shots, toggles and removals.
TEST_F(PhysicsWorldTest, TriggerListMatchesEveryPairTestedAfreshThroughChanges) {
    const int width = 5;
    BuildPit(width);
    // The test's own record of each box, with the half sizes it was made with. Expected overlaps
    // are worked out from these and the bodies' current poses, not from anything the world says
    // about overlaps.
    struct Box {
        BodyId body;
        ColliderId id;
        Vec3 half;
        bool trigger, isStatic;
    };
    std::vector<Box> boxes;
    auto track = [&](BodyId body, ColliderId id, Vec3 half, bool trigger, bool isStatic) {
        boxes.push_back({body, id, half, trigger, isStatic});
    };
    // These half sizes repeat what BuildPit uses, with 15 being half its default height of 30, and
    // must change along with it.
    track(world_.BodyOf(floor_), floor_, {width * 0.5f + 1, 0.5f, 0.5f}, false, true);
    track(world_.BodyOf(leftWall_), leftWall_, {0.5f, 15, 0.5f}, false, true);
    track(world_.BodyOf(rightWall_), rightWall_, {0.5f, 15, 0.5f}, false, true);
    std::vector<Cube> cubes = MakePile(width, 3);
    for (const Cube& c : cubes) {
        track(c.body, c.solid, {0.5f, 0.5f, 0.5f}, false, false);
        track(c.body, c.trigger, {0.52f, 0.52f, 0.52f}, true, false);
    }
    BodyId zoneBody = world_.CreateBody({.kind = BodyKind::Static, .position = {0, 1}});
    ColliderId zone = world_.AddBox(zoneBody, {.halfExtents = {1.5f, 0.3f, 0.5f}, .isTrigger = true});
    track(zoneBody, zone, {1.5f, 0.3f, 0.5f}, true, true);

    // Penetration depth along the separating axes (negative: apart).
    auto depth = [&](const Box& a, const Box& b) {
        auto frame = [&](const Box& x) {
            const float r = world_.AngleDeg(x.body) * kDeg2Rad;
            return std::make_tuple(world_.Position(x.body), std::cos(r), std::sin(r));
        };
        auto [pa, ca, sa] = frame(a);
        auto [pb, cb, sb] = frame(b);
        // Two rectangles are apart exactly when some edge direction of either one separates them,
        // so the two axes of each box are enough.
        const float axes[4][2] = {{ca, sa}, {-sa, ca}, {cb, sb}, {-sb, cb}};
        auto proj = [](const Box& x, float c, float s, float lx, float ly) {
            return x.half.x * std::fabs(c * lx + s * ly) + x.half.y * std::fabs(-s * lx + c * ly);
        };
        float d = a.half.z + b.half.z;  // both at depth 0
        for (const auto& l : axes) {
            const float dist = std::fabs((pb.x - pa.x) * l[0] + (pb.y - pa.y) * l[1]);
            // On each axis this is the sum of both half widths less the distance between centres,
            // and the smallest value wins. A trigger of 0.52 beside a solid of 0.5 one unit away
            // gives 0.02, so they overlap.
            d = std::min(d, proj(a, ca, sa, l[0], l[1]) + proj(b, cb, sb, l[0], l[1]) - dist);
        }
        return d;
    };
    auto check = [&](int step) {
        const std::vector<TriggerContact>& got = world_.TriggerContacts();
        // The order is checked first because adjacent_find sees only neighbours: in a sorted list,
        // equal entries stand side by side.
        ASSERT_EQ(got, Sorted(got)) << "step " << step;
        ASSERT_EQ(std::adjacent_find(got.begin(), got.end()), got.end()) << "step " << step;
        for (const Box& t : boxes) {
            if (!t.trigger) continue;
            for (const Box& o : boxes) {
                if (o.body == t.body || (t.isStatic && o.isStatic)) continue;
                const bool live = world_.ColliderEnabled(t.id) && world_.ColliderEnabled(o.id) &&
                                  world_.BodyActive(t.body) && world_.BodyActive(o.body);
                // A pair with a disabled box or an inactive body counts as apart, so it must not
                // be listed wherever its boxes are.
                const float d = live ? depth(t, o) : -1.0f;
                if (std::fabs(d) < 1e-3f) continue;  // touching: either answer is float noise
                const bool listed = std::find(got.begin(), got.end(), TriggerContact{t.id, o.id}) != got.end();
                ASSERT_EQ(listed, d > 0) << "step " << step << " trigger " << t.id.index << " other "
                                         << o.id.index << " depth " << d;
            }
        }
    };

    // A fixed seed makes each run draw the same changes, so a failing step can be reproduced. The
    // low 8 bits are dropped because in this kind of generator they repeat after short cycles.
    std::uint32_t rng = 12345;
    auto next = [&](std::uint32_t n) {
        rng = rng * 1664525u + 1013904223u;
        return (rng >> 8) % n;
    };
    for (int step = 0; step < 900; ++step) {
        // The pile gets two seconds to settle, then one random change comes every 15 steps from
        // step 135 on. The steps between let cubes move, land and fall asleep again while the list
        // is still checked.
        if (step > 120 && step % 15 == 0) {
            const Cube& c = cubes[next(static_cast<std::uint32_t>(cubes.size()))];
            switch (next(6)) {
                case 0: world_.SetPose(c.body, {ColumnX(width, static_cast<int>(next(5))), 6}, 0); break;
                case 1: world_.SetVelocity(c.body, {0, -20}); break;
                case 2: world_.SetColliderEnabled(c.trigger, !world_.ColliderEnabled(c.trigger)); break;
                case 3: world_.SetBodyActive(c.body, !world_.BodyActive(c.body)); break;
                // Braced values are evaluated from left to right, so the two draws come in a fixed
                // order. The zone lands at x from -1 to 1 and at y = 0.5, 1.5 or 2.5.
                case 4: world_.SetPose(zoneBody, {ColumnX(width, static_cast<int>(next(5))) * 0.5f, 0.5f + next(3)}, 0);
                    break;
                default: world_.SetColliderEnabled(c.solid, !world_.ColliderEnabled(c.solid)); break;
            }
        }
        if (step == 600) {
            // A removed cube's slots come back for the next one made.
            const Cube gone = cubes.back();
            cubes.pop_back();
            world_.DestroyBody(gone.body);
            // The removed cube's records have to go as well, or the check would go on asking about
            // stale handles. The replacement is tracked under its new ones.
            std::erase_if(boxes, [&](const Box& b) { return b.body == gone.body; });
            Cube fresh = MakeCube({0, 8});
            cubes.push_back(fresh);
            track(fresh.body, fresh.solid, {0.5f, 0.5f, 0.5f}, false, false);
            track(fresh.body, fresh.trigger, {0.52f, 0.52f, 0.52f}, true, false);
        }
        world_.Step(kDt);
        check(step);
        // A failed ASSERT inside check leaves only that lambda, so the loop has to stop itself.
        if (HasFatalFailure()) return;
    }
}

// Boxes of one body share the box test's terms only when they sit at the
// same offset from the body's origin; a trigger set off to the side is
// tested where it is, not where the body's first box is.
TEST_F(PhysicsWorldTest, TriggerOffTheBodysOriginPairsWhereItIs) {
    BodyId held = world_.CreateBody({.position = {0, 5}});
    world_.AddBox(held, {});
    ColliderId side = world_.AddBox(held, {.halfExtents = {0.5f, 0.5f, 0.5f}, .center = {2, 0, 0}, .isTrigger = true});
    // The body overlaps the static box at x = 0 from the start. Frozen, it is neither pushed out
    // nor falls, and the x values below stay valid.
    world_.SetConstraints(held, constraints::kAll);
    struct Case {
        float x;
        bool listed;
    };
    // Static boxes 0.8 wide along the row: over the body's own box, beside
    // it, over the trigger and past it.
    const Case cases[] = {{0, false}, {0.9f, false}, {2, true}, {2.8f, true}, {3.5f, false}};
    std::vector<ColliderId> statics;
    for (const Case& c : cases) statics.push_back(Static({c.x, 5}, {0.4f, 0.4f, 0.5f}));
    Steps(2);
    const std::vector<TriggerContact>& got = world_.TriggerContacts();
    for (std::size_t i = 0; i < statics.size(); ++i) {
        const bool listed = std::find(got.begin(), got.end(), TriggerContact{side, statics[i]}) != got.end();
        EXPECT_EQ(listed, cases[i].listed) << "static box at x = " << cases[i].x;
    }
}

// With the clock reads off a step reports no times and does exactly what it
// does with them on.
TEST_F(PhysicsWorldTest, StepsWithoutTheClockAreTheSameAndReportNoTimes) {
    // The clock switch is static and shared by all worlds. The destructor turns it back on even
    // when an ASSERT leaves the test early, so later tests find it on.
    struct Restore {
        ~Restore() { PhysicsWorld::TimeSteps(true); }
    } restore;
    Scene timed, untimed;
    // Both worlds get the same calls in the same order, so the same handle names the matching body
    // in each. The loop at the end depends on that.
    for (Scene* s : {&timed, &untimed}) {
        s->BuildPit(5);
        s->MakePile(5, 4);
        s->MakeCube({0.3f, 9}, true);
    }
    for (int i = 0; i < 240; ++i) {
        // Since both worlds share the switch, it is set again before each of the two steps.
        PhysicsWorld::TimeSteps(true);
        timed.world_.Step(kDt);
        if (i == 10) {
            EXPECT_GT(timed.world_.LastStepTimes().stepUs, 0.0f);
        }
        PhysicsWorld::TimeSteps(false);
        untimed.world_.Step(kDt);
        EXPECT_EQ(untimed.world_.LastStepTimes().stepUs, 0.0f);
        EXPECT_EQ(untimed.world_.LastStepTimes().continuousUs, 0.0f);
        ASSERT_EQ(timed.world_.TriggerContacts(), untimed.world_.TriggerContacts()) << "step " << i;
    }
    // There are 24 bodies: three for the pit, 20 in the pile and the bullet. The loop tries 30
    // slots and skips those that hold no body.
    for (std::uint32_t b = 0; b < 30; ++b) {
        const BodyId id{b, 1};
        if (!timed.world_.IsValid(id)) continue;
        // Comparing bits is stricter than comparing floats: 0 and -0 are equal as numbers but
        // would fail here.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(timed.world_.Position(id)),
                  std::bit_cast<std::uint64_t>(untimed.world_.Position(id)));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(timed.world_.AngleDeg(id)),
                  std::bit_cast<std::uint32_t>(untimed.world_.AngleDeg(id)));
    }
}
