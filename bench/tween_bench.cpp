// Cost of one TweenManager::Update with a busy screen's worth of tweens:
// endless float, Vec3 and rotation tweens plus looping sequences, so nothing
// finishes while it is measured.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/tween.h"

namespace {

// Builds `count` entries before timing starts, so the loop measures updates alone and not the
// making of tweens.
void BM_TweenUpdate(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    engine::TweenManager tm;
    // Sized once and never grown: the lambdas below hold references to elements, and a
    // reallocation would leave them dangling.
    std::vector<float> floats(count);
    std::vector<engine::Vec3> points(count);
    std::vector<engine::Quat> turns(count);
    for (int i = 0; i < count; ++i) {
        float& f = floats[i];
        engine::Vec3& p = points[i];
        engine::Quat& q = turns[i];
        // Deals the four kinds out evenly: an `Arg` of 500 gives 125 of each.
        switch (i % 4) {
            case 0:
                // The -1 keeps the tween looping; a single 0.5 s pass would be over after about 30
                // updates of 1/60 s.
                tm.To([&f] { return f; }, [&f](float v) { f = v; }, 1.0f, 0.5f, engine::Clock::Game)
                    .SetLoops(-1, engine::LoopType::Yoyo);
                break;
            case 1:
                tm.To([&p] { return p; }, [&p](engine::Vec3 v) { p = v; }, engine::Vec3{1, 2, 3},
                      0.7f, engine::Clock::Game)
                    .SetEase(engine::Ease::OutBack)
                    .SetLoops(-1);
                break;
            case 2:
                tm.RotateTo([&q] { return q; }, [&q](engine::Quat v) { q = v; }, {0, 90, 0}, 0.25f,
                            engine::Clock::Real)
                    .SetLoops(-1);
                break;
            default: {
                engine::Sequence seq = tm.NewSequence(engine::Clock::Game);
                // Both steps drive the same float, down to 0.3 and back up to 1, so one loop lasts
                // 0.5 s.
                seq.Append(tm.To([&f] { return f; }, [&f](float v) { f = v; }, 0.3f, 0.25f,
                                 engine::Clock::Game))
                    .Append(tm.To([&f] { return f; }, [&f](float v) { f = v; }, 1.0f, 0.25f,
                                  engine::Clock::Game))
                    .AppendCallback([] {})
                    .SetLoops(-1);
                break;
            }
        }
    }
    for (auto _ : state) {
        tm.Update(1.0f / 60.0f, 1.0f / 60.0f);
        benchmark::ClobberMemory();
    }
    // A sequence counts as one item although it holds two tweens and a callback.
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TweenUpdate)->Arg(500);

}  // namespace
