/*
 * Feeds a tween manager time steps by hand and checks the values, callback order and active counts
 * that come out. Most tests use a fixture that owns one manager and a few floats; tweens read and
 * write those floats through getter and setter lambdas, and callbacks append to a list of events
 * so that their order can be compared. Each update takes game seconds and real seconds separately,
 * which lets a test stop one clock while the other runs. Bad input is checked through the global
 * log, which has to be reset before each thing that is expected to report an error. Sequences are
 * built from the same tweens and driven by the same updates.
 */
#include "engine/tween.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/log.h"

namespace engine {
namespace {

// One frame at 60 Hz, in seconds. It has no exact binary value, so tests that compare exact
// fractions step by 0.25 or 0.5 instead.
constexpr float kFrame = 1.0f / 60.0f;

// Looks at every line since the last Log::Reset, so a test that checks twice must reset in
// between, or the first error would satisfy the second check.
bool LoggedError() {
    const std::vector<LogLine> lines = Log::All();
    return std::any_of(lines.begin(), lines.end(),
                       [](const LogLine& l) { return l.level == LogLevel::Error; });
}

// A manager of its own and a few values to drive.
class TweenTest : public ::testing::Test {
protected:
    // The log outlives a fixture, so an error left by an earlier test would otherwise make
    // LoggedError true here from the start.
    void SetUp() override { Log::Reset(); }

    // Both lambdas hold a reference to v, so v must outlive the tween. Linear is set because the
    // default ease is OutQuad; with it, half the time gives half the way and the expected values
    // can be worked out by hand.
    Tween Float(float& v, float end, float seconds, Clock clock = Clock::Game) {
        return tm.To([&v] { return v; }, [&v](float x) { v = x; }, end, seconds, clock)
            .SetEase(Ease::Linear);
    }
    // Passing 0 for game and a frame for real is how a test plays the part of a time scale of
    // zero.
    void Frames(int n, float game = kFrame, float real = kFrame) {
        for (int i = 0; i < n; ++i) tm.Update(game, real);
    }

    TweenManager tm;
    float a = 0, b = 0, c = 0;
    std::vector<std::string> events;
};

// --- Easing -----------------------------------------------------------------

constexpr Ease kAllEases[] = {Ease::Linear,   Ease::InBack,    Ease::OutBack,    Ease::InCirc,
                              Ease::OutCirc,  Ease::InQuad,    Ease::OutQuad,    Ease::InOutQuad,
                              Ease::OutCubic, Ease::InOutSine, Ease::OutElastic, Ease::OutBounce};

TEST(TweenEaseTest, EndsAreExactAndTimeOutsideTheRangeClamps) {
    for (Ease e : kAllEases) {
        SCOPED_TRACE(static_cast<int>(e));
        // The ends are compared exactly, not nearly, because a finished tween has to land on its
        // end value and other tests compare that with EXPECT_EQ.
        EXPECT_EQ(Evaluate(e, 0.0f), 0.0f);
        EXPECT_EQ(Evaluate(e, 1.0f), 1.0f);
        EXPECT_EQ(Evaluate(e, -0.5f), 0.0f);
        EXPECT_EQ(Evaluate(e, 3.0f), 1.0f);
        // NaN fails every ordered comparison, so a clamp written with < and > alone could let it
        // through to the driven value. It has to count as time 0.
        EXPECT_EQ(Evaluate(e, std::nanf("")), 0.0f);
    }
    EXPECT_EQ(Ease::Default, Ease::OutQuad);
}

TEST(TweenEaseTest, CurvesHaveTheirShapes) {
    struct Case {
        Ease ease;
        float t, expected;
    };
    // The inputs are picked to give round results: InCirc at 0.6 is 1 - sqrt(1 - 0.36) = 0.2, and
    // OutCirc at 0.4 is sqrt(1 - 0.36) = 0.8. OutBounce reaches 1 for the first time at 1/2.75,
    // long before its end, and at 0.5 it has dropped back to 0.765625.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},         {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},       {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},   {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutSine, 0.5f, 0.5f},      {Ease::InOutSine, 0.25f, 0.1464466f},
        {Ease::InCirc, 0.6f, 0.2f},         {Ease::OutCirc, 0.4f, 0.8f},
        {Ease::OutBounce, 0.5f, 0.765625f}, {Ease::OutBounce, 1.0f / 2.75f, 1.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.ease));
        EXPECT_NEAR(Evaluate(k.ease, k.t), k.expected, 1e-5f) << "t=" << k.t;
    }
}

TEST(TweenEaseTest, BackOvershootsByTenPercentAndElasticSwingsPast) {
    float outBackMax = 0, inBackMin = 0, elasticMax = 0;
    // The peaks lie between the ends at no round time, so the curves are sampled in 2000 steps,
    // fine enough to come within the 0.001 tolerance of the true extremes.
    for (int i = 0; i <= 2000; ++i) {
        const float t = static_cast<float>(i) / 2000.0f;
        outBackMax = std::max(outBackMax, Evaluate(Ease::OutBack, t));
        inBackMin = std::min(inBackMin, Evaluate(Ease::InBack, t));
        elasticMax = std::max(elasticMax, Evaluate(Ease::OutElastic, t));
    }
    EXPECT_NEAR(outBackMax, 1.1f, 1e-3f);
    EXPECT_NEAR(inBackMin, -0.1f, 1e-3f);
    EXPECT_GT(elasticMax, 1.2f);
}

// --- Clocks -----------------------------------------------------------------

TEST_F(TweenTest, TimeScaleZeroFreezesGameClockWhileRealClockRuns) {
    Float(a, 10, 1, Clock::Game);
    Tween real = Float(b, 10, 1, Clock::Real);
    int gameCalls = 0, realCalls = 0;
    tm.DelayedCall(
        0.5f, [&] { ++gameCalls; }, Clock::Game);
    tm.DelayedCall(
        0.5f, [&] { ++realCalls; }, Clock::Real);

    Frames(120, 0.0f, kFrame);  // two seconds with the time scale at 0
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(gameCalls, 0);
    EXPECT_EQ(b, 10.0f);
    EXPECT_FALSE(real.IsActive());
    EXPECT_EQ(realCalls, 1);

    // The two frozen seconds must not be made up for: the game tween has had 0.25 s of its 1 s, so
    // it stands at 10 * 0.25 = 2.5. The next quarter brings the game-clock call to its 0.5 s.
    tm.Update(0.25f, 0.25f);
    EXPECT_FLOAT_EQ(a, 2.5f);
    tm.Update(0.25f, 0.25f);
    EXPECT_EQ(gameCalls, 1);
}

// --- Values -----------------------------------------------------------------

TEST_F(TweenTest, IntTweensRoundToNearest) {
    struct Case {
        int from, to;
        float at;
        int expected;
    };
    // 0.26 of the way to 10 is 2.6 and must give 3, where cutting off the fraction would give 2.
    // The negative case shows the same for -2.6, and 0.25 puts 2.5 exactly on the half, which goes
    // up to 3.
    const Case cases[] = {{0, 10, 0.24f, 2},   {0, 10, 0.26f, 3}, {0, 10, 0.25f, 3},
                          {0, -10, 0.26f, -3}, {5, 6, 0.49f, 5},  {5, 6, 0.51f, 6}};
    for (const Case& k : cases) {
        int v = k.from;
        tm.To([&v] { return v; }, [&v](int x) { v = x; }, k.to, 1.0f, Clock::Game)
            .SetEase(Ease::Linear);
        tm.Update(k.at, 0);
        EXPECT_EQ(v, k.expected) << k.from << "->" << k.to << " at " << k.at;
        // The tween is still running and its lambdas refer to v, which ends with this pass of the
        // loop. It must be dropped before the next case updates the manager.
        tm.Clear();
    }
}

TEST_F(TweenTest, EachValueKindInterpolates) {
    double d = 1;
    Vec2 v2{0, 0};
    Vec3 v3{0, 0, 0};
    Color col{0, 0, 0, 0};
    tm.To([&] { return d; }, [&](double x) { d = x; }, 3, 1, Clock::Game).SetEase(Ease::Linear);
    tm.To([&] { return v2; }, [&](Vec2 x) { v2 = x; }, Vec2{2, -4}, 1, Clock::Game)
        .SetEase(Ease::Linear);
    tm.To([&] { return v3; }, [&](Vec3 x) { v3 = x; }, Vec3{2, 4, 6}, 1, Clock::Game)
        .SetEase(Ease::Linear);
    tm.To([&] { return col; }, [&](Color x) { col = x; }, Color{1, 0.5f, 0, 1}, 1, Clock::Game)
        .SetEase(Ease::Linear);
    // A float getter makes a float tween even with an int literal as the end.
    tm.To([&] { return a; }, [&](float x) { a = x; }, 1, 1, Clock::Game).SetEase(Ease::Linear);
    tm.Update(0.5f, 0);
    EXPECT_DOUBLE_EQ(d, 2.0);
    EXPECT_EQ(v2, (Vec2{1, -2}));
    EXPECT_EQ(v3, (Vec3{1, 2, 3}));
    EXPECT_EQ(col, (Color{0.5f, 0.25f, 0, 0.5f}));
    EXPECT_FLOAT_EQ(a, 0.5f);
}

TEST_F(TweenTest, RotationTakesTheShortWayRound) {
    // From 350 to 10 degrees is 20 degrees forwards or 340 backwards. The check at the halfway
    // point takes the absolute dot product because q and -q are the same rotation.
    Quat q = Quat::Euler({0, 350, 0});
    tm.RotateTo([&] { return q; }, [&](Quat x) { q = x; }, {0, 10, 0}, 1, Clock::Game)
        .SetEase(Ease::Linear);
    tm.Update(0.5f, 0);
    // Halfway the short way is 0 degrees; the long way would be 180.
    EXPECT_NEAR(std::fabs(Quat::Dot(q, Quat::Identity())), 1.0f, 1e-5f);
    tm.Update(0.5f, 0);
    EXPECT_NEAR(q.EulerAngles().y, 10.0f, 1e-3f);
}

TEST_F(TweenTest, StartValueIsReadWhenTheDelayEnds) {
    Float(a, 5, 1).SetDelay(0.5f);
    tm.Update(0.25f, 0);
    EXPECT_EQ(a, 0.0f);
    a = 3;  // someone else moves it during the delay
    // The delay ends on this step, so the start is read as 3, and half a second later the value is
    // 3 + (5 - 3) * 0.5 = 4. A start read at creation would give 2.5.
    tm.Update(0.25f, 0);
    tm.Update(0.5f, 0);
    EXPECT_FLOAT_EQ(a, 4.0f);
}

TEST_F(TweenTest, PathStartsAtTheCurrentValueAndPassesEveryWaypointAtEvenSpeed) {
    Vec3 p{0, 0, 0};
    const std::vector<Vec3> points = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    tm.Path([&] { return p; }, [&](Vec3 x) { p = x; }, points, 3, Clock::Game)
        .SetEase(Ease::Linear);
    // Holds the smallest distance seen to each waypoint. It begins with a huge value so that the
    // first frame replaces it.
    std::vector<float> closest(points.size(), 1e9f);
    std::vector<float> steps;
    Vec3 prev = p;
    for (int i = 0; i < 180; ++i) {
        tm.Update(kFrame, 0);
        for (std::size_t k = 0; k < points.size(); ++k)
            closest[k] = std::min(closest[k], (p - points[k]).Length());
        steps.push_back((p - prev).Length());
        prev = p;
    }
    // The route is about 3 units in 3 seconds, so a frame moves about 1/60, or 0.017. A path that
    // began at the first waypoint instead of the current value would jump a whole unit here.
    EXPECT_LT(steps.front(), 0.05f);  // no jump away from where it started
    for (float d : closest) EXPECT_LT(d, 0.03f);
    EXPECT_EQ(p, points.back());
    const auto [lo, hi] = std::minmax_element(steps.begin(), steps.end());
    // Comparing the longest step with the shortest shows the even speed, and it needs the linear
    // ease to mean anything. A frame that stood still would make the ratio infinite and fail too.
    EXPECT_LT(*hi / *lo, 1.2f);
}

TEST_F(TweenTest, PunchSwingsAroundTheStartAndEndsOnIt) {
    // With elasticity 0 the swings stay on the side of the punch and come back to the start; with
    // 1 they also go past it, here by more than half of the punch.
    for (float elasticity : {0.0f, 1.0f}) {
        SCOPED_TRACE(elasticity);
        const Vec3 start{1, 2, 3};
        Vec3 p = start;
        tm.Punch([&] { return p; }, [&](Vec3 x) { p = x; }, {0, 1, 0}, 1, Clock::Game, 10,
                 elasticity)
            .SetEase(Ease::Linear);
        float lowest = 0, highest = 0;
        for (int i = 0; i < 60; ++i) {
            tm.Update(kFrame, 0);
            EXPECT_EQ(p.x, start.x);
            EXPECT_EQ(p.z, start.z);
            lowest = std::min(lowest, p.y - start.y);
            highest = std::max(highest, p.y - start.y);
        }
        EXPECT_EQ(p, start);
        EXPECT_GT(highest, 0.8f);
        EXPECT_LE(highest, 1.0f);
        if (elasticity == 0) {
            EXPECT_GE(lowest, 0.0f);
        } else {
            EXPECT_LT(lowest, -0.5f);
        }
    }
}

// Vibrato is how many swings the whole tween makes: the HUD's 0.1 s shake and
// 0.2 s punch must move as much as a long one, only faster.
TEST(TweenVibratoTest, SwingsAreCountedOverTheDurationNotPerSecond) {
    for (float duration : {0.1f, 0.2f, 1.0f}) {
        SCOPED_TRACE(duration);
        TweenManager m;
        Vec3 punched{}, shaken{};
        m.Punch([&] { return punched; }, [&](Vec3 x) { punched = x; }, {0, 1, 0}, duration,
                Clock::Game, 10, 1.0f)
            .SetEase(Ease::Linear);
        m.Shake([&] { return shaken; }, [&](Vec3 x) { shaken = x; }, {1, 0, 0}, duration,
                Clock::Game, 10, 3)
            .SetEase(Ease::Linear);
        // Fine steps, so every swing is seen whatever the duration.
        int extremes = 0;
        float before = 0, last = 0, reach = 0;
        for (int i = 0; i < 2000; ++i) {
            // The step scales with the duration, so each of the 10 swings gets about 200 samples,
            // whether the tween lasts 0.1 s or 1 s.
            m.Update(duration / 2000, 0);
            float y = punched.y;
            // The product of two successive moves is negative just when the direction turns, so
            // this counts peaks and troughs. A rate per second would give about one for the 0.1 s
            // tween instead of 10.
            if (i > 0 && (y - last) * (last - before) < 0) ++extremes;
            before = last;
            last = y;
            reach = std::max(reach, std::abs(shaken.x));
        }
        EXPECT_EQ(extremes, 10);
        EXPECT_GT(reach, 0.2f) << "the shake never moved";
        EXPECT_EQ(shaken.x, 0.0f);
    }
}

// Returns the position after each of 60 frames. These cover the shake's whole second, which
// matters because its lambdas refer to the local p and the manager lives on after the return.
std::vector<Vec3> ShakeTrail(TweenManager& m, std::uint64_t seed) {
    Vec3 p{5, 5, 5};
    m.Shake([&] { return p; }, [&](Vec3 x) { p = x; }, {1, 2, 0}, 1, Clock::Game, 10, seed)
        .SetEase(Ease::Linear);
    std::vector<Vec3> trail;
    for (int i = 0; i < 60; ++i) {
        m.Update(kFrame, 0);
        trail.push_back(p);
    }
    return trail;
}

TEST(TweenShakeTest, ReplaysExactlyShrinksAndEndsOnTheStart) {
    TweenManager first, second;
    const auto trail = ShakeTrail(first, 0);
    EXPECT_EQ(trail, ShakeTrail(second, 0));  // same creation order, same shake
    EXPECT_EQ(ShakeTrail(first, 7), ShakeTrail(second, 7));
    // By now both managers have made the same number of shakes, so creation order cannot explain a
    // difference and only the seed can.
    EXPECT_NE(ShakeTrail(first, 7), ShakeTrail(second, 8));

    const Vec3 start{5, 5, 5};
    float reach = 0;
    for (std::size_t i = 0; i < trail.size(); ++i) {
        const Vec3 off = trail[i] - start;
        EXPECT_LE(std::fabs(off.x), 1.0f);
        EXPECT_LE(std::fabs(off.y), 2.0f);
        EXPECT_EQ(off.z, 0.0f);
        // Sample 54 is taken after 55 of 60 frames, with 5/60 = 0.083 of the time left. A strength
        // of 1 that shrinks evenly to zero must by then be within 0.1.
        if (i >= 54) {
            EXPECT_LE(std::fabs(off.x), 0.1f + 1e-5f) << i;  // the last tenth
        }
        reach = std::max(reach, std::fabs(off.y));
    }
    EXPECT_GT(reach, 0.2f);
    EXPECT_EQ(trail.back(), start);
}

// --- Kill and complete --------------------------------------------------------

TEST_F(TweenTest, CompleteByIdJumpsToTheEndAndRunsCallbacksAtOnce) {
    Vec3 v{0, 0, 0};
    Float(a, 5, 2).SetId("X").OnComplete([&] { events.push_back("a done"); });
    tm.To([&] { return v; }, [&](Vec3 x) { v = x; }, Vec3{1, 2, 3}, 2, Clock::Game)
        .SetId("X")
        .SetDelay(1)  // not even started yet
        .OnComplete([&] { events.push_back("v done"); })
        .OnKill([&] { events.push_back("v killed"); });
    Tween other = Float(b, 5, 2).SetId("Y");
    Frames(30);

    // The count covers the tween still waiting out its delay, which must also jump to its end.
    // Callbacks run inside this call, tween by tween in creation order, with OnComplete before
    // OnKill.
    EXPECT_EQ(tm.Complete("X"), 2);
    EXPECT_EQ(a, 5.0f);
    EXPECT_EQ(v, (Vec3{1, 2, 3}));
    EXPECT_EQ(events, (std::vector<std::string>{"a done", "v done", "v killed"}));
    EXPECT_FALSE(tm.IsTweening("X"));
    EXPECT_TRUE(other.IsPlaying());
    EXPECT_EQ(tm.ActiveCount(), 1);

    // 200 frames are over 3 seconds, longer than either completed tween had left, so a callback
    // still pending would show up.
    Frames(200);
    EXPECT_EQ(events.size(), 3u);  // nothing fires twice
    EXPECT_EQ(tm.Complete("X"), 0);
}

TEST_F(TweenTest, KillByIdStopsWhereItIsWithoutOnComplete) {
    int completes = 0, kills = 0;
    Float(a, 10, 1).SetId("X").OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
    Tween unnamed = Float(b, 10, 1);
    tm.Update(0.5f, 0);

    EXPECT_EQ(tm.Kill("nobody"), 0);
    EXPECT_EQ(tm.Kill(""), 0);  // untagged tweens are not "the empty id"
    EXPECT_EQ(tm.Kill("X"), 1);
    Frames(120);
    EXPECT_FLOAT_EQ(a, 5.0f);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(kills, 1);
    EXPECT_EQ(b, 10.0f);

    Float(c, 10, 1).SetId("Z").OnComplete([&] { ++completes; });
    // With true as the second argument, Kill finishes the tween first: c jumps to 10 and
    // OnComplete runs, unlike the plain Kill above, which left a at 5.
    EXPECT_EQ(tm.Kill("Z", true), 1);
    EXPECT_EQ(c, 10.0f);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, TargetsKillTheirOwnTweensOnly) {
    int ownerA = 0, ownerB = 0;
    Float(a, 1, 1).SetTarget(&ownerA);
    Float(b, 1, 1).SetTarget(&ownerA).OnComplete([&] { events.push_back("b"); });
    Tween other = Float(c, 1, 1).SetTarget(&ownerB);
    Tween untargeted = Float(c, 1, 1);

    // The last tween has no target, and a null target must not match it, just as the empty id
    // matches no untagged tween.
    EXPECT_EQ(tm.KillTarget(nullptr), 0);
    EXPECT_TRUE(tm.IsTweeningTarget(&ownerA));
    EXPECT_EQ(tm.CompleteTarget(&ownerA), 2);
    EXPECT_EQ(b, 1.0f);
    EXPECT_EQ(events, std::vector<std::string>{"b"});
    EXPECT_FALSE(tm.IsTweeningTarget(&ownerA));
    EXPECT_TRUE(other.IsActive());
    EXPECT_TRUE(untargeted.IsActive());
}

// The durations 0.3, 0.1 and 0.2 all end inside one step of 1 s. Sorted by end time the order
// would be second, third, first, but creation order decides.
TEST_F(TweenTest, CompletionWithinOneUpdateFollowsCreationOrder) {
    Float(a, 1, 0.3f).OnComplete([&] { events.push_back("first"); });
    Float(b, 1, 0.1f).OnComplete([&] { events.push_back("second"); });
    tm.DelayedCall(
        0.2f, [&] { events.push_back("third"); }, Clock::Game);
    tm.Update(1, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"first", "second", "third"}));
}

// --- Re-entrancy ----------------------------------------------------------

TEST_F(TweenTest, OnCompleteStartingATweenWithTheSameIdLeavesItRunning) {
    Tween next;
    auto chain = [&] { next = Float(b, 1, 1).SetId("X"); };
    Float(a, 1, 1).SetId("X").OnComplete(chain);
    // The callback adds a new tween with id X while X is being completed. The result is 1 because
    // the search must not pick up the newcomer; otherwise next would be finished before it ever
    // ran.
    EXPECT_EQ(tm.Complete("X"), 1);
    ASSERT_TRUE(next.IsPlaying());
    tm.Update(0.5f, 0);
    EXPECT_FLOAT_EQ(b, 0.5f);

    // The same when the first one completes during an update: the new tween
    // first moves on the next frame.
    c = 0;
    Float(c, 1, 0.5f).SetId("Y").OnComplete([&] { next = Float(a, 0, 1).SetId("Y"); });
    a = 1;
    tm.Update(0.5f, 0);
    EXPECT_TRUE(next.IsActive());
    // The new tween was added in the middle of this update and must get none of its time. A
    // quarter second later it has gone from 1 to 0.75.
    EXPECT_EQ(next.Elapsed(), 0.0f);
    tm.Update(0.25f, 0);
    EXPECT_FLOAT_EQ(a, 0.75f);
}

TEST_F(TweenTest, CallbackCompletingItsOwnIdCompletesEveryMatchOnce) {
    std::vector<int> completed(3, 0);
    for (int i = 0; i < 3; ++i) {
        float& v = i == 0 ? a : (i == 1 ? b : c);
        Tween t = Float(v, 10, static_cast<float>(i + 1)).SetId("X");
        t.OnComplete([&completed, i] { ++completed[i]; });
        // On its first update the shortest tween completes all three, itself included, while the
        // manager is still updating it. The 300 frames outlast the longest duration of 3 s, so a
        // second completion would be counted.
        if (i == 0) t.OnUpdate([&] { tm.Complete("X"); });
    }
    Frames(300);
    EXPECT_EQ(completed, (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(a, 10.0f);
    EXPECT_EQ(b, 10.0f);
    EXPECT_EQ(c, 10.0f);
    EXPECT_EQ(tm.ActiveCount(), 0);
}

TEST_F(TweenTest, CallbacksMayKillThemselvesAndTweensNotYetUpdated) {
    int selfUpdates = 0, victimUpdates = 0, completes = 0;
    Tween self = Float(a, 1, 1);
    self.OnUpdate([&] {
        ++selfUpdates;
        self.Kill();
    });
    self.OnComplete([&] { ++completes; });
    // Declared empty so that the killer's lambda can refer to it, and filled only after the killer
    // is created. That order puts the victim later in the update, so b must stay at 0 without a
    // single OnUpdate.
    Tween victim;
    Float(c, 1, 1).OnUpdate([&] { victim.Kill(); });  // runs before the victim every frame
    victim = Float(b, 5, 1).OnUpdate([&] { ++victimUpdates; });
    int afterwards = 0;
    Float(c, 1, 0.5f).OnComplete([&] { ++afterwards; });  // later in the list: must still run

    Frames(120);
    EXPECT_EQ(selfUpdates, 1);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(victimUpdates, 0);
    EXPECT_EQ(b, 0.0f);
    EXPECT_FALSE(victim.IsActive());
    EXPECT_EQ(afterwards, 1);
}

// Getters, setters and callbacks are kept in place when small and on the
// heap when not; either way each must run, live as long as its tween and be
// let go once. The second round runs on recycled nodes.
TEST_F(TweenTest, WhatCallablesHoldLivesAsLongAsTheTweenAndIsLetGoOnce) {
    struct Big {
        char bytes[200] = {};
    };
    // `make` gives a callable holding the token: small or too big to keep in place.
    auto round = [this](const char* what, auto make) {
        // The shared pointer's use count tells how many callables still hold a copy. Its value is
        // 0, so adding hold() runs the callable without changing the tweened number.
        auto token = std::make_shared<int>(0);
        std::vector<std::string> ran;
        float v = 0;
        Tween t;
        {
            // Gone at the end of this block, so every extra owner counted afterwards is a copy
            // kept by the manager's tweens.
            auto hold = make(token);
            t = tm.To([&v, hold] { return v + static_cast<float>(hold()); },
                      [&v, hold](float x) { v = x + static_cast<float>(hold()); }, 2.0f, 0.5f, Clock::Game)
                    .OnComplete([&ran, hold] { ran.push_back("complete" + std::to_string(hold())); })
                    .OnKill([&ran, hold] { ran.push_back("kill" + std::to_string(hold())); });
            tm.NewSequence(Clock::Game).AppendInterval(0.25f).AppendCallback([&ran, hold] {
                ran.push_back("seq" + std::to_string(hold()));
            });
            tm.DelayedCall(0.1f, [&ran, hold] { ran.push_back("delayed" + std::to_string(hold())); }, Clock::Game);
        }
        EXPECT_GT(token.use_count(), 1) << what;
        Frames(60);
        // The order follows the times: the delayed call at 0.1 s, the sequence at 0.25 s, then the
        // tween's end at 0.5 s with its OnKill last. Each name appears once, so nothing ran twice.
        EXPECT_EQ(ran, (std::vector<std::string>{"delayed0", "seq0", "complete0", "kill0"})) << what;
        EXPECT_FLOAT_EQ(v, 2.0f) << what;
        EXPECT_EQ(tm.ActiveCount(), 0) << what;
        // The handle is let go before counting, so that the local token should be the one owner
        // left.
        t = Tween();
        EXPECT_EQ(token.use_count(), 1) << what << ": a finished tween still holds its callables";
    };
    // Twice each: the second time on recycled nodes.
    for (int i = 0; i < 2; ++i) {
        round("small", [](std::shared_ptr<int> token) { return [token] { return *token; }; });
        round("big", [](std::shared_ptr<int> token) {
            return [token, pad = Big{}] { return *token + pad.bytes[0]; };
        });
    }
    // An empty std::function is no function.
    tm.DelayedCall(1, std::function<void()>{}, Clock::Game);
    EXPECT_TRUE(LoggedError());
}

// --- Sequences ------------------------------------------------------------

// The warning blink: a short wait, then eight fade-out/fade-in pairs.
class TweenWarningSequenceTest : public TweenTest {
protected:
    Sequence Build() {
        Sequence seq = tm.NewSequence(Clock::Game).SetId("Warning");
        seq.AppendInterval(0.2f);
        for (int i = 0; i < 8; ++i) {
            // The callbacks run long after this pass of the loop, so each one takes its own copy
            // of n and not a reference.
            const std::string n = std::to_string(i);
            seq.Append(
                Float(alpha, 0.3f, 0.25f).OnComplete([this, n] { events.push_back("out" + n); }));
            seq.Append(
                Float(alpha, 1.0f, 0.2175f).OnComplete([this, n] { events.push_back("in" + n); }));
            seq.AppendCallback([this, n] { events.push_back("blink" + n); });
        }
        seq.OnComplete([this] { events.push_back("done"); });
        return seq;
    }
    std::vector<std::string> Expected() const {
        std::vector<std::string> e;
        for (int i = 0; i < 8; ++i) {
            const std::string n = std::to_string(i);
            e.insert(e.end(), {"out" + n, "in" + n, "blink" + n});
        }
        e.push_back("done");
        return e;
    }
    float alpha = 1;
};

TEST_F(TweenWarningSequenceTest, CompletesOnTheFrameWhereTimeCrossesItsDuration) {
    Sequence seq = Build();
    // The interval and eight pairs make 0.2 + 8 * (0.25 + 0.2175) = 3.94 s.
    EXPECT_NEAR(seq.Duration(), 3.94f, 1e-5f);
    // These two guard the test itself: 236 frames are 3.933 s and 237 are 3.95 s, so the end falls
    // between them and frame 237 is the one expected to finish.
    ASSERT_LT(236 * kFrame, 3.94f);
    ASSERT_GT(237 * kFrame, 3.94f);

    int doneFrame = 0;
    for (int frame = 1; frame <= 300 && !doneFrame; ++frame) {
        tm.Update(kFrame, kFrame);
        if (frame == 11) {
            EXPECT_EQ(alpha, 1.0f);  // still in the opening interval
        }
        if (frame == 236) {
            // The last fade-in runs from 3.7225 s to 3.94 s, so at 3.933 s it is still under way
            // and its callback has not run.
            EXPECT_EQ(events.back(), "out7");
        }
        if (!seq.IsActive()) doneFrame = frame;
    }
    EXPECT_EQ(doneFrame, 237);
    EXPECT_EQ(events, Expected());
    EXPECT_EQ(alpha, 1.0f);
}

TEST_F(TweenWarningSequenceTest, OneHugeStepRunsEveryCallbackInOrderAndCompletesOnce) {
    Build();
    tm.Update(10, 10);
    EXPECT_EQ(events, Expected());
    EXPECT_EQ(alpha, 1.0f);
    tm.Update(10, 10);
    EXPECT_EQ(events.size(), Expected().size());
}

TEST_F(TweenWarningSequenceTest, CompleteByIdFinishesTheRestInOrder) {
    Build();
    Frames(90);  // 1.5 s: two blinks, then the third fade-out, the fade-in under way
    ASSERT_EQ(events.back(), "out2");
    // The count is 1 because the sequence alone bears the id; its children finish as part of it
    // and are not counted.
    EXPECT_EQ(tm.Complete("Warning"), 1);
    EXPECT_EQ(events, Expected());
    EXPECT_EQ(alpha, 1.0f);
    EXPECT_EQ(tm.ActiveCount(), 0);
}

TEST_F(TweenWarningSequenceTest, GameClockSequenceFreezesAtTimeScaleZero) {
    Sequence seq = Build();
    Frames(30);
    // At 0.5 s the first fade-in, from 0.45 s to 0.6675 s, is under way. The value is therefore
    // moving, and any time that leaked in from the real clock would change it.
    const float held = alpha;
    Frames(600, 0.0f, kFrame);
    EXPECT_EQ(alpha, held);
    EXPECT_NEAR(seq.Elapsed(), 30 * kFrame, 1e-4f);
    EXPECT_TRUE(seq.IsActive());
}

TEST_F(TweenTest, SequenceLayoutFollowsJoinInsertAndIntervals) {
    Sequence seq = tm.NewSequence(Clock::Game);
    seq.Append(Float(a, 1, 1))         // 1..2 after the prepend below
        .Join(Float(b, 1, 0.5f))       // with a
        .Insert(2, Float(c, 1, 0.5f))  // 3..3.5
        .AppendInterval(0.5f)          // to 4
        .InsertCallback(0, [&] { events.push_back("start"); })
        .PrependInterval(1);
    // Before the prepend, c runs from 2 to 2.5, and the appended interval follows that latest end
    // and not the end of a, giving 3. The prepended second then moves everything, including the
    // callback at 0, which now fires at 1.
    EXPECT_FLOAT_EQ(seq.Duration(), 4.0f);

    tm.Update(1.25f, 0);
    EXPECT_FLOAT_EQ(a, 0.25f);
    EXPECT_FLOAT_EQ(b, 0.5f);
    EXPECT_EQ(events, std::vector<std::string>{"start"});
    tm.Update(1.65f, 0);  // 2.9
    EXPECT_EQ(c, 0.0f);
    tm.Update(0.35f, 0);  // 3.25
    EXPECT_FLOAT_EQ(c, 0.5f);
    tm.Update(0.5f, 0);  // 3.75: the trailing interval
    EXPECT_TRUE(seq.IsActive());
    tm.Update(0.5f, 0);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, ChildrenOnTheSameValuePickUpWhereTheLastLeftOff) {
    Sequence seq = tm.NewSequence(Clock::Game);
    seq.Append(Float(a, 10, 1)).Append(Float(a, 0, 1));
    // One step crosses from the first child to the second, so the first must write its end value
    // 10 before the second reads its start. Half of the way back from 10 is 5; a start read when
    // the sequence was built would be 0 and leave a at 0.
    tm.Update(1.5f, 0);
    EXPECT_FLOAT_EQ(a, 5.0f);
}

TEST_F(TweenTest, SequenceRefusesTweensThatCannotJoinAndLosesNothing) {
    Tween running = Float(a, 1, 1);
    tm.Update(0.25f, 0);
    Sequence seq = tm.NewSequence(Clock::Game);
    Sequence inner = tm.NewSequence(Clock::Game);
    // Clears the log before each attempt, so that every check sees the error of its own call and
    // nothing older.
    auto refused = [](auto add) {
        Log::Reset();
        add();
        return LoggedError();
    };
    EXPECT_TRUE(refused([&] { seq.Append(running); }));
    EXPECT_TRUE(refused([&] { seq.Append(Tween()); }));
    EXPECT_TRUE(refused([&] { seq.Append(seq); }));
    EXPECT_FALSE(refused([&] { seq.Append(inner); }));
    EXPECT_TRUE(refused([&] { inner.Append(Float(b, 1, 1)); }));  // inner is nested now
    // Still zero: the one child that was accepted is an empty sequence, and the refused ones added
    // no time.
    EXPECT_EQ(seq.Duration(), 0.0f);

    tm.Update(0.25f, 0);
    EXPECT_FLOAT_EQ(a, 0.5f);  // both refused tweens run on their own
    EXPECT_FLOAT_EQ(b, 0.25f);
}

TEST_F(TweenTest, LoopingSequencesReplayTheirCallbacksEvenInOneStep) {
    struct Case {
        LoopType type;
        float valueAt1_75;
        std::string order;  // callbacks at the start (s), middle (m) and end (e)
    };
    // A yoyo runs the middle and start callbacks again on the way back, but a
    // callback right on a turning point fires once, not on arrival and departure.
    const Case cases[] = {{LoopType::Restart, 0.75f, "smesmesme"},
                          {LoopType::Yoyo, 0.25f, "smemsme"}};
    for (const Case& k : cases) {
        // The case before leaves a at 1, and a tween from 1 to 1 would show no movement.
        a = 0;
        std::string order;
        int done = 0;
        Sequence seq = tm.NewSequence(Clock::Game);
        seq.InsertCallback(0, [&] { order += 's'; })
            .Append(Float(a, 1, 1))
            .InsertCallback(0.5f, [&] { order += 'm'; })
            .AppendCallback([&] { order += 'e'; });
        seq.SetLoops(3, k.type).OnComplete([&] { ++done; });
        tm.Update(1.75f, 0);
        EXPECT_FLOAT_EQ(a, k.valueAt1_75);
        tm.Update(100, 0);
        EXPECT_EQ(order, k.order);
        EXPECT_EQ(done, 1);
        EXPECT_EQ(a, 1.0f);  // three loops: a yoyo ends going forward too
    }
}

TEST_F(TweenTest, NestedSequencesRunInsideTheirParentsLoops) {
    Sequence inner = tm.NewSequence(Clock::Game);
    inner.AppendCallback([&] { events.push_back("i0"); })
        .Append(Float(a, 1, 0.5f))
        .AppendCallback([&] { events.push_back("i1"); });
    Sequence outer = tm.NewSequence(Clock::Game);
    inner.OnKill([&] { events.push_back("inner gone"); });
    outer.Append(inner).AppendCallback([&] { events.push_back("o"); }).SetLoops(2);
    EXPECT_FLOAT_EQ(outer.Duration(), 0.5f);
    tm.Update(5, 0);
    // The inner sequence has to survive the first loop to be replayed in the second, so its OnKill
    // comes once, after the outer one has finished with it.
    EXPECT_EQ(events, (std::vector<std::string>{"i0", "i1", "o", "i0", "i1", "o", "inner gone"}));
    EXPECT_FALSE(inner.IsActive());
}

TEST_F(TweenTest, SequenceCallbackCompletingItsOwnSequenceRunsTheRestOnce) {
    Sequence seq = tm.NewSequence(Clock::Game).SetId("S");
    seq.Append(Float(a, 1, 1))
        .AppendCallback([&] {
            events.push_back("1");
            // Completes the sequence from inside one of its own callbacks. The rest, b and the
            // second callback, must run once, and the callback being run must not be entered
            // again.
            tm.Complete("S");
        })
        .Append(Float(b, 1, 1))
        .AppendCallback([&] { events.push_back("2"); })
        .OnComplete([&] { events.push_back("done"); });
    Frames(300);
    EXPECT_EQ(events, (std::vector<std::string>{"1", "2", "done"}));
    EXPECT_EQ(b, 1.0f);
}

// --- Loops and control ----------------------------------------------------

TEST_F(TweenTest, EndlessLoopsKeepGoingUntilCompleted) {
    int completes = 0;
    Tween restart = Float(a, 1, 1).SetLoops(-1).OnComplete([&] { ++completes; });
    Tween yoyo = Float(b, 1, 1).SetLoops(-1, LoopType::Yoyo);
    for (int i = 0; i < 41; ++i) tm.Update(0.25f, 0);  // 10.25 s
    EXPECT_FLOAT_EQ(a, 0.25f);
    EXPECT_FLOAT_EQ(b, 0.25f);  // 10 loops done: forward again
    // Brings the total to 11.25 s. Eleven loops are done, an odd number, so the yoyo runs
    // backwards and shows 1 - 0.25 = 0.75.
    tm.Update(1, 0);
    EXPECT_FLOAT_EQ(b, 0.75f);  // on the way back
    EXPECT_TRUE(restart.IsPlaying());
    EXPECT_TRUE(yoyo.IsPlaying());
    EXPECT_EQ(completes, 0);
    EXPECT_FLOAT_EQ(restart.Elapsed(), 11.25f);
    EXPECT_TRUE(std::isinf(restart.Duration(true)));

    restart.Complete();  // ends at the end of the loop it is in
    // The yoyo is in a backward loop, which ends at its start value, so b goes to 0 and not to 1.
    yoyo.Complete();
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 0.0f);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, PauseHoldsATweenUntilPlay) {
    Tween t = Float(a, 1, 1);
    tm.Update(0.25f, 0);
    t.Pause();
    EXPECT_FALSE(t.IsPlaying());
    // Time spent paused must not be made up later: 0.25 s before and 0.5 s after give 0.75, though
    // 1.25 s have passed in all.
    tm.Update(0.5f, 0);
    EXPECT_FLOAT_EQ(a, 0.25f);
    t.Play();
    tm.Update(0.5f, 0);
    EXPECT_FLOAT_EQ(a, 0.75f);
}

TEST_F(TweenTest, BadInputIsReportedAndKeepsTheRest) {
    int done = 0;
    // The empty getter leaves the tween no value to read, but it keeps its duration and callbacks,
    // so code that waits for OnComplete is not left hanging.
    tm.To(
          std::function<float()>{}, [&](float x) { a = x; }, 1, 0.5f, Clock::Game)
        .OnComplete([&] { ++done; });
    EXPECT_TRUE(LoggedError());
    Log::Reset();
    Tween t = Float(b, 1, 1).SetLoops(2).SetLoops(0);
    EXPECT_TRUE(LoggedError());
    tm.Update(1.5f, 0);
    EXPECT_EQ(done, 1);        // still times out and calls back
    EXPECT_EQ(a, 0.0f);        // but drives nothing
    EXPECT_FLOAT_EQ(b, 0.5f);  // the two loops stuck
    Log::Reset();
    // A negative game step and a NaN real step must be reported and move nothing, so b does not
    // run backwards.
    tm.Update(-1, std::nanf(""));
    EXPECT_TRUE(LoggedError());
    EXPECT_FLOAT_EQ(b, 0.5f);
}

TEST_F(TweenTest, NullAndOrphanedHandlesAreHarmless) {
    Tween null;
    // Every setter on an empty handle must do nothing and still return something to chain on. The
    // callback fails the test if it ever runs.
    null.SetId("x").SetEase(Ease::OutBack).SetLoops(-1).OnComplete([] { ADD_FAILURE(); });
    null.Complete();
    null.Kill(true);
    EXPECT_FALSE(null);
    EXPECT_FALSE(null.IsActive());
    Sequence nullSeq;
    nullSeq.Append(null).AppendInterval(1).Complete();

    Tween orphan;
    {
        // Dies at the end of the block with its tween unfinished, while the handle outside lives
        // on. Neither that nor the later calls on the handle may run the callback.
        TweenManager shortLived;
        orphan = shortLived.DelayedCall(
            1, [] { ADD_FAILURE(); }, Clock::Real);
    }
    orphan.Complete();
    orphan.Kill();
    EXPECT_FALSE(orphan.IsActive());
}

TEST(TweenGlobalTest, ResetTweensDropsEverythingSilently) {
    // The global manager is shared by the whole test program, so the test clears it first; tweens
    // left by others would spoil the count of 1.
    ResetTweens();
    bool fired = false;
    Tweens()
        .DelayedCall(
            0.1f, [&] { fired = true; }, Clock::Game)
        .OnKill([&] { fired = true; });
    EXPECT_EQ(Tweens().ActiveCount(), 1);
    ResetTweens();
    Tweens().Update(1, 1);
    EXPECT_EQ(Tweens().ActiveCount(), 0);
    EXPECT_FALSE(fired);
}

}  // namespace
}  // namespace engine
