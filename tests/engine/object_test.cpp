#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"

using namespace engine;

namespace {
std::vector<std::string> g_calls;

struct Recorder : Component {
    std::string tag;
    explicit Recorder(std::string t) : tag(std::move(t)) {}
    void Awake() override { g_calls.push_back(tag + ".Awake"); }
    void OnEnable() override { g_calls.push_back(tag + ".OnEnable"); }
    void Start() override { g_calls.push_back(tag + ".Start"); }
    void Update() override { g_calls.push_back(tag + ".Update"); }
    void OnDisable() override { g_calls.push_back(tag + ".OnDisable"); }
    void OnDestroy() override { g_calls.push_back(tag + ".OnDestroy"); }
};

class ObjectTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
    World world;
};
}  // namespace

TEST_F(ObjectTest, LifecycleRunsInEngineOrderAndDestroyIsDeferred) {
    GameObject* o = world.CreateObject("a");
    o->AddComponent<Recorder>("a");
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    world.UpdateComponents();
    world.UpdateComponents();
    world.Destroy(o);
    EXPECT_TRUE(o->IsDestroyed());
    EXPECT_EQ(world.objects().size(), 1u) << "destruction waits for the end of the frame";
    world.UpdateComponents();  // a destroyed object no longer updates
    world.FlushDestroyed();
    EXPECT_EQ(world.objects().size(), 0u);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update",
                                                 "a.Update", "a.OnDisable", "a.OnDestroy"}));
}

// A component without an Update of its own drops out of the frame's pass
// after its first one, also when the pass's list was built before it said so;
// the ones that update keep their order, and a disabled one comes back.
TEST_F(ObjectTest, UpdatePassVisitsOnlyComponentsThatUpdate) {
    struct Quiet : Component {};
    GameObject* a = world.CreateObject("a");
    a->AddComponent<Quiet>();
    a->AddComponent<Recorder>("a");
    GameObject* b = world.CreateObject("b");
    for (int i = 0; i < 3; ++i) b->AddComponent<Quiet>();
    auto* rb = b->AddComponent<Recorder>("b");
    world.UpdateComponents();
    world.UpdateComponents();
    EXPECT_EQ(world.UpdateListSize(), 2u);
    rb->SetEnabled(false);
    world.UpdateComponents();
    rb->SetEnabled(true);
    world.UpdateComponents();
    EXPECT_EQ(world.UpdateListSize(), 2u);
    std::vector<std::string> updates;
    for (const std::string& c : g_calls)
        if (c.ends_with(".Update")) updates.push_back(c);
    EXPECT_EQ(updates, (std::vector<std::string>{"a.Update", "b.Update", "a.Update", "b.Update", "a.Update",
                                                 "a.Update", "b.Update"}));
}

// The frame's walks pass objects with nothing left to start or update; a
// component added to one of those later must still start and update, and one
// disabled until later must start when it is enabled.
TEST_F(ObjectTest, AnObjectDoneWithStartingAndUpdatingStillTakesNewComponents) {
    struct Quiet : Component {};
    GameObject* a = world.CreateObject("a");
    a->AddComponent<Quiet>();
    world.UpdateComponents();
    world.UpdateComponents();
    EXPECT_EQ(world.UpdateListSize(), 0u);
    a->AddComponent<Recorder>("late");
    auto* sleeper = a->AddComponent<Recorder>("sleeper");
    sleeper->SetEnabled(false);
    world.UpdateComponents();
    sleeper->SetEnabled(true);
    world.UpdateComponents();
    std::vector<std::string> ran;
    for (const std::string& c : g_calls)
        if (c.ends_with(".Start") || c.ends_with(".Update")) ran.push_back(c);
    EXPECT_EQ(ran, (std::vector<std::string>{"late.Start", "late.Update", "sleeper.Start", "late.Update",
                                             "sleeper.Update"}));
}

// A Start that changes the world reaches the same frame's Updates: an object
// it wakes again updates right after it.
TEST_F(ObjectTest, AnObjectWokenByAStartUpdatesInTheSameFrame) {
    struct Waker : Component {
        GameObject* target = nullptr;
        void Start() override { target->SetActive(true); }
    };
    GameObject* a = world.CreateObject("a");
    a->AddComponent<Recorder>("a");
    GameObject* b = world.CreateObject("b");
    world.UpdateComponents();
    a->SetActive(false);
    world.UpdateComponents();
    b->AddComponent<Waker>()->target = a;
    g_calls.clear();
    world.UpdateComponents();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.OnEnable", "a.Update"}));
}

TEST_F(ObjectTest, InactiveObjectWakesOnFirstActivationAndChildrenFollowParent) {
    GameObject* parent = world.CreateObject("p");
    parent->SetActive(false);
    GameObject* child = world.CreateObject("c", &parent->transform());
    child->AddComponent<Recorder>("c");
    EXPECT_TRUE(g_calls.empty()) << "nothing runs on an inactive hierarchy";
    world.UpdateComponents();
    EXPECT_TRUE(g_calls.empty());
    parent->SetActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    parent->SetActive(false);
    parent->SetActive(true);
    world.UpdateComponents();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c.Awake", "c.OnEnable", "c.OnDisable",
                                                 "c.OnEnable", "c.Start", "c.Update"}));
}

TEST_F(ObjectTest, ABuiltSceneWakesAsAWholeAwakeFirstThenOnEnable) {
    struct Peer : Recorder {
        using Recorder::Recorder;
        Recorder* other = nullptr;
        void Awake() override {
            Recorder::Awake();
            if (!other) g_calls.push_back(tag + " found no peer");
        }
    };
    world.BeginBuild();
    GameObject* a = world.CreateObject("a");
    auto* pa = a->AddComponent<Peer>("a");
    GameObject* b = world.CreateObject("b");
    b->SetActive(false);
    auto* pb = b->AddComponent<Peer>("b");
    b->SetActive(true);  // active again before the wake: it wakes with the rest
    GameObject* asleep = world.CreateObject("asleep");
    asleep->SetActive(false);
    asleep->AddComponent<Recorder>("asleep");
    auto* off = world.CreateObject("off")->AddComponent<Recorder>("off");
    off->SetEnabled(false);
    world.BeginBuild();
    world.EndBuild();  // nested: only the outermost end wakes
    EXPECT_TRUE(g_calls.empty());
    // References set after the components were added are there when they wake.
    pa->other = pb;
    pb->other = pa;
    world.EndBuild();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Awake", "b.Awake", "off.Awake", "a.OnEnable",
                                                 "b.OnEnable"}));
    g_calls.clear();
    asleep->SetActive(true);
    off->SetEnabled(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"asleep.Awake", "asleep.OnEnable", "off.OnEnable"}));
}

TEST_F(ObjectTest, WorldPoseSurvivesReparenting) {
    GameObject* a = world.CreateObject("a");
    a->transform().SetLocalPosition({1, 2, 0});
    a->transform().SetLocalEulerAngles({0, 0, 90});
    GameObject* b = world.CreateObject("b");
    b->transform().SetPosition({1, 3, 0});
    b->transform().SetParent(&a->transform(), true);
    Vec3 local = b->transform().localPosition();
    EXPECT_NEAR(local.x, 1, 1e-5);  // (0,1) in the world is +x in a frame turned a quarter
    EXPECT_NEAR(local.y, 0, 1e-5);
    Vec3 w = b->transform().position();
    EXPECT_NEAR(w.x, 1, 1e-5);
    EXPECT_NEAR(w.y, 3, 1e-5);
    EXPECT_NEAR(b->transform().eulerAngles().z, 0, 1e-3);
}

// Caches of one tree (the interface's flattened canvases) trust its version:
// every kind of change must reach the root of the tree it happens in, and
// only that tree's.
TEST_F(ObjectTest, EveryChangeInATreeRaisesItsVersionAndOnlyItsOwn) {
    struct Trees {
        GameObject* root;   // root -> mid -> leaf
        GameObject* mid;
        GameObject* leaf;
        GameObject* other;  // a tree of its own, which must not move
        Recorder* part;     // on leaf
    };
    struct Case {
        const char* what;
        std::function<void(World&, Trees&)> change;
    };
    const Case cases[] = {
        {"a child created", [](World& w, Trees& t) { w.CreateObject("new", &t.leaf->transform()); }},
        {"a component added", [](World&, Trees& t) { t.leaf->AddComponent<Recorder>("more"); }},
        {"a component disabled", [](World&, Trees& t) { t.part->SetEnabled(false); }},
        {"a deep object deactivated", [](World&, Trees& t) { t.leaf->SetActive(false); }},
        {"a deep object destroyed", [](World& w, Trees& t) { w.Destroy(t.leaf); }},
        {"the flush of a destroyed object", [](World& w, Trees& t) {
             w.Destroy(t.leaf);
             const std::uint64_t marked = t.root->treeVersion();
             w.FlushDestroyed();
             EXPECT_GT(t.root->treeVersion(), marked);
         }},
        {"a deep object re-parented within", [](World&, Trees& t) { t.leaf->transform().SetParent(&t.root->transform()); }},
    };
    for (const Case& c : cases) {
        Trees t{};
        t.root = world.CreateObject("root");
        t.mid = world.CreateObject("mid", &t.root->transform());
        t.leaf = world.CreateObject("leaf", &t.mid->transform());
        t.part = t.leaf->AddComponent<Recorder>("part");
        t.other = world.CreateObject("other");
        world.CreateObject("other child", &t.other->transform());
        const std::uint64_t before = t.root->treeVersion(), otherBefore = t.other->treeVersion();
        EXPECT_EQ(t.leaf->treeVersion(), before) << "one tree, one version";
        c.change(world, t);
        EXPECT_GT(t.root->treeVersion(), before) << c.what;
        EXPECT_EQ(t.other->treeVersion(), otherBefore) << c.what << ": another tree moved";
        world.Destroy(t.root);
        world.Destroy(t.other);
        world.FlushDestroyed();
    }
}

// An object that changes trees must find a version neither tree's caches
// were built at, and so must both trees.
TEST_F(ObjectTest, MovingBetweenTreesRaisesBothAndADetachedObjectStartsAFreshOne) {
    GameObject* a = world.CreateObject("a");
    GameObject* b = world.CreateObject("b");
    GameObject* moved = world.CreateObject("moved", &a->transform());
    GameObject* kid = world.CreateObject("kid", &moved->transform());
    const std::uint64_t va = a->treeVersion(), vb = b->treeVersion();
    moved->transform().SetParent(&b->transform());
    EXPECT_GT(a->treeVersion(), va);
    EXPECT_GT(b->treeVersion(), vb);
    EXPECT_EQ(&kid->root(), b);
    EXPECT_EQ(kid->treeVersion(), b->treeVersion());
    const std::uint64_t seen = std::max(a->treeVersion(), b->treeVersion());
    moved->transform().SetParent(nullptr);
    EXPECT_EQ(&kid->root(), moved);
    EXPECT_GT(moved->treeVersion(), seen);
    EXPECT_GT(b->treeVersion(), seen);
}

// Turns about Z alone take a shorter way; the quaternion must be the general
// composition's to the bit, or poses written back by physics would drift from
// the ones play had before.
TEST(MathTest, TurnsAboutZAloneMatchTheGeneralCompositionBitForBit) {
    auto general = [](Vec3 d) {
        return Quat::AngleAxis(d.y, {0, 1, 0}) * Quat::AngleAxis(d.x, {1, 0, 0}) * Quat::AngleAxis(d.z, {0, 0, 1});
    };
    auto bits = [](Quat q) {
        return std::vector<std::uint32_t>{std::bit_cast<std::uint32_t>(q.x), std::bit_cast<std::uint32_t>(q.y),
                                          std::bit_cast<std::uint32_t>(q.z), std::bit_cast<std::uint32_t>(q.w)};
    };
    const float zs[] = {0.0f, -0.0f, 1e-7f, -1e-7f, 0.5f, 30, -30, 89.99f, 90, 135, 179.999f, 180,
                        -180,  181,   270,  -270,   359.99f, 360, 720.5f, -1000, 12345.678f};
    for (float z : zs) {
        for (Vec3 d : {Vec3{0, 0, z}, Vec3{-0.0f, 0, z}, Vec3{0, -0.0f, z}, Vec3{1e-6f, 0, z}}) {
            EXPECT_EQ(bits(Quat::Euler(d)), bits(general(d))) << d.x << " " << d.y << " " << z;
        }
    }
}

TEST(MathTest, EulerAnglesReportInZeroTo360) {
    struct Case {
        Vec3 in;
        Vec3 out;
    };
    for (Case c : {Case{{0, 0, -90}, {0, 0, 270}}, Case{{0, 0, 450}, {0, 0, 90}},
                   Case{{10, 20, 30}, {10, 20, 30}}, Case{{0, 0, 0}, {0, 0, 0}}}) {
        Vec3 e = Quat::Euler(c.in).EulerAngles();
        EXPECT_NEAR(e.x, c.out.x, 1e-3);
        EXPECT_NEAR(e.y, c.out.y, 1e-3);
        EXPECT_NEAR(e.z, c.out.z, 1e-3);
    }
}

namespace {
Routine Counter(int* n, float wait, Clock clock) {
    for (;;) {
        co_await WaitForSeconds{wait, clock};
        ++*n;
    }
}
Routine EveryFrame(int* n) {
    for (;;) {
        ++*n;
        co_await NextFrame();
    }
}
}  // namespace

TEST(RoutineTest, GameClockRoutinesFreezeAtTimeScaleZeroRealOnesRunOn) {
    RoutineScheduler s;
    int game = 0, real = 0, frames = 0;
    s.Start(Counter(&game, 0.5f, Clock::Game));
    s.Start(Counter(&real, 0.5f, Clock::Real));
    RoutineId f = s.Start(EveryFrame(&frames));
    EXPECT_EQ(frames, 1) << "a routine runs to its first wait when started";
    for (int i = 0; i < 60; ++i) s.Update(0.0f, 1.0f / 60);  // time scale 0
    EXPECT_EQ(game, 0);
    EXPECT_EQ(real, 2);
    EXPECT_EQ(frames, 61);
    for (int i = 0; i < 60; ++i) s.Update(1.0f / 60, 1.0f / 60);
    EXPECT_EQ(game, 2);
    s.Stop(f);
    s.Update(1.0f / 60, 1.0f / 60);
    EXPECT_EQ(frames, 121);
    EXPECT_FALSE(s.IsRunning(f));
}
