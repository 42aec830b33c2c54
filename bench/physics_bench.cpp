// Cost of one fixed physics step over piles of cubes in a pit: a settled
// (sleeping) pile is what the game steps most of the time; an awake one is the
// moment after a shot or a merge shakes it.
//
// TriggerShare/awake/N steps two awake piles frame by frame, one with the
// game's trigger box on every cube and one without, and reports each one's
// median (`with_us`, `without_us`) and `x_trigger`: what the triggers add to
// a step, as a share of the step without them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/physics_world.h"

namespace {

using namespace engine;

constexpr float kStep = 1.0f / 60.0f;

struct CubePile {
    PhysicsWorld world;
    std::vector<BodyId> cubes;

    CubePile(int width, int rows, bool triggers = true) {
        const float half = width * 0.5f;
        auto wall = [&](Vec2 at, Vec3 extents) {
            BodyId b = world.CreateBody({.kind = BodyKind::Static, .position = at});
            world.AddBox(b, {.halfExtents = extents});
        };
        wall({0, -0.5f}, {half + 1, 0.5f, 0.5f});
        wall({-half - 0.5f, 15}, {0.5f, 15, 0.5f});
        wall({half + 0.5f, 15}, {0.5f, 15, 0.5f});
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < width; ++c) {
                BodyId b =
                    world.CreateBody({.position = {c - (width - 1) * 0.5f, 0.5f + r * 1.02f}});
                world.AddBox(b, {});
                if (triggers) world.AddBox(b, {.halfExtents = {0.52f, 0.52f, 0.52f}, .isTrigger = true});
                world.SetConstraints(b, constraints::kPlanar);
                cubes.push_back(b);
            }
        }
        for (int i = 0; i < 600; ++i) world.Step(kStep);
    }
};

void StepSettledPile(benchmark::State& state) {
    CubePile pile(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        pile.world.Step(kStep);
        benchmark::DoNotOptimize(pile.world.TriggerContacts().data());
    }
    state.counters["cubes"] = static_cast<double>(pile.cubes.size());
}

void StepAwakePile(benchmark::State& state) {
    CubePile pile(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        for (BodyId b : pile.cubes) pile.world.SetVelocity(b, {0, 0});  // wakes it
        state.ResumeTiming();
        pile.world.Step(kStep);
        benchmark::DoNotOptimize(pile.world.TriggerContacts().data());
    }
    state.counters["cubes"] = static_cast<double>(pile.cubes.size());
}

double Median(std::vector<double>& v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

void TriggerShare(benchmark::State& state) {
    CubePile with(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), true);
    CubePile without(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), false);
    std::vector<double> withUs, withoutUs;
    auto timed = [](CubePile& p) {
        for (BodyId b : p.cubes) p.world.SetVelocity(b, {0, 0});  // wakes it
        const auto start = std::chrono::steady_clock::now();
        p.world.Step(kStep);
        benchmark::DoNotOptimize(p.world.TriggerContacts().data());
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for (auto _ : state) {
        const double s = timed(with);
        withoutUs.push_back(timed(without) * 1e6);
        withUs.push_back(s * 1e6);
        state.SetIterationTime(s);
    }
    const double a = Median(withUs), b = Median(withoutUs);
    state.counters["with_us"] = a;
    state.counters["without_us"] = b;
    if (b > 0) state.counters["x_trigger"] = (a - b) / b;
    state.counters["cubes"] = static_cast<double>(with.cubes.size());
}

// {width, rows}: 40 cubes in the game's 5-wide pit, 150 in a 15-wide one.
BENCHMARK(StepSettledPile)->Args({5, 8})->Args({15, 10})->Unit(benchmark::kMicrosecond);
BENCHMARK(StepAwakePile)->Args({5, 8})->Args({15, 10})->Unit(benchmark::kMicrosecond);
BENCHMARK(TriggerShare)->Name("TriggerShare/awake")->Args({5, 8})->Args({15, 10})->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
