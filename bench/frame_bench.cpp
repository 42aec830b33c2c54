// Cost of one headless frame (physics, component updates, tweens) on a full
// board. Compare against the 16.67 ms budget of a 60 fps frame.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "game/scenes/game_app.h"
#include "game/board/game_manager.h"
#include "game/screens/state_manager.h"

namespace {

// Rows of cubes whose numbers differ from every neighbour, so nothing merges
// and the pile stays as built.
std::unique_ptr<pellix::GameApp> FullBoard(int columns, int rows) {
    static const std::string dir =
        (std::filesystem::temp_directory_path() / "pellix-bench").string();
    std::filesystem::remove_all(dir);
    pellix::GameOptions o;
    o.dataDir = dir;
    o.pit.innerHalfWidth = columns * 0.52f;
    o.pit.wallHeight = rows + 3.0f;
    // The spawn point (and with it the danger box) above the pile, so that
    // the full board does not end the game and freeze it under a pop-up.
    o.pit.spawnY = rows + 4.0f;
    auto app = std::make_unique<pellix::GameApp>(o);
    pellix::GameManager* gm = app->board();
    pellix::StateManager::instance()->CloseAllNow();
    gm->Play();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            float x = (c - (columns - 1) / 2.0f) * 1.02f;
            gm->RestoreBlock({x, 0.5f + r * 1.01f, 0}, {0, 0, 0}, (c + 2 * r) % 5);
        }
    for (int i = 0; i < 240; ++i) app->Frame(pellix::GameApp::kHeadlessFrame);
    return app;
}

void Frame(benchmark::State& state, int columns, int rows) {
    auto app = FullBoard(columns, rows);
    if (app->board()->IsFinish() || app->board()->Blocks().size() != static_cast<size_t>(columns * rows)) {
        state.SkipWithError("the board did not settle as built");
        return;
    }
    for (auto _ : state) app->Frame(pellix::GameApp::kHeadlessFrame);
    if (app->engine().lastPhysicsSteps() != 1) state.SkipWithError("physics did not step every frame");
    state.counters["cubes"] = static_cast<double>(app->board()->Blocks().size());
}

}  // namespace

BENCHMARK_CAPTURE(Frame, full_pit_40, 5, 8)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Frame, stress_150, 15, 10)->Unit(benchmark::kMicrosecond);
