// Cost of one headless frame (physics, component updates, tweens) on a live
// board, against the 16.67 ms budget of a 60 fps frame, and of one physics
// tick against bare Box2D worlds built the same way.
//
// Board cases, at 40 cubes (the game's 5-wide pit) and 150 (a 15-wide one):
//   resting  every cube asleep, what most frames between shots look like
//   awake    every cube woken each frame, as right after a shot shakes a pile
//   falling  a pile released a little above the floor, falling and settling
//   churn    shots landing on the pile and merging
// Every frame is timed on its own; each case reports the median and the 99th
// percentile (the mean is Google Benchmark's own column), and the heap
// allocations made per frame while measured (per shot as well in churn).
// Frame cases give `x_budget`, the median's share of a 60 fps frame.
//
// Tick cases against two bare Box2D pits: `Bare` has a sensor box per cube
// the size of the game's trigger, `BareSolid` the solids alone (what the pit
// costs with no trigger at all). A Tick case steps both bare pits beside its
// own world, frame by frame, and divides its median by theirs (`x_bare`,
// `x_solid`): each repetition against its own, under the same load. The
// standalone Bare cases give `x_solid` the same way.

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "alloc_count.h"
#include "engine/input.h"
#include "engine/physics.h"
#include "engine/renderer.h"
#include "game/board/block.h"
#include "game/board/game_manager.h"
#include "game/board/merge_feedback.h"
#include "game/scenes/game_app.h"
#include "game/screens/state_manager.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kDt = 1.0f / 60.0f;
constexpr float kSpacing = 1.02f;  // column pitch of a built pile
constexpr float kRowPitch = 1.01f;

class FrameTimes {
public:
    explicit FrameTimes(benchmark::State& state) : state_(state) { us_.reserve(1 << 16); }

    template <typename F>
    void Time(F&& f) {
        const double s = Sample(f);
        state_.SetIterationTime(s);
    }

    /// Times `f` into this series without giving the time to the case: a
    /// series measured beside the case's own.
    template <typename F>
    double Sample(F&& f) {
        const auto start = Clock::now();
        f();
        const double s = std::chrono::duration<double>(Clock::now() - start).count();
        if (us_.size() < us_.capacity()) us_.push_back(s * 1e6);
        return s;
    }

    /// Adds a value measured elsewhere (microseconds) to the series.
    void Add(double us) {
        if (us_.size() < us_.capacity()) us_.push_back(us);
    }

    double Median() { return Percentile(0.5); }
    double P99() { return Percentile(0.99); }

    void Report() {
        state_.counters["median_us"] = Median();
        state_.counters["p99_us"] = Percentile(0.99);
    }

    /// This series' median over `other`'s, as counter `name`.
    void Ratio(const char* name, FrameTimes& other) {
        const double below = other.Median();
        if (below > 0) state_.counters[name] = Median() / below;
    }

    void ReportFrame() {
        Report();
        state_.counters["x_budget"] = Median() / (1e6 / 60.0);
    }

private:
    double Percentile(double q) {
        if (us_.empty()) return 0;
        std::vector<double> v = us_;
        const auto k = static_cast<std::ptrdiff_t>(q * static_cast<double>(v.size() - 1));
        std::nth_element(v.begin(), v.begin() + k, v.end());
        return v[static_cast<std::size_t>(k)];
    }
    benchmark::State& state_;
    std::vector<double> us_;
};

float ColumnX(int c, int columns) { return (static_cast<float>(c) - (columns - 1) / 2.0f) * kSpacing; }

// Numbers differing from every neighbour, diagonals included, and a merge on
// top of a column making a number that none of its new neighbours shows, so
// a pile stays as built and a shot merges once.
int PileIndex(int c, int r) { return (2 * c + 3 * r) % 7; }

struct Board {
    std::unique_ptr<pellix::GameApp> app;
    pellix::GameManager* gm = nullptr;
    int columns = 0, rows = 0;

    // `lift`: rows spaced this much apart and this far off the floor (0 = a
    // pile resting as built).
    Board(int columns_, int rows_, float lift = 0) : columns(columns_), rows(rows_) {
        // One folder per process: runs side by side must not clear each other's.
        static const std::string dir =
            (std::filesystem::temp_directory_path() / ("pellix-bench-" + std::to_string(getpid()))).string();
        static const struct Cleanup {
            ~Cleanup() {
                std::error_code ignored;
                std::filesystem::remove_all(dir, ignored);
            }
        } cleanup;
        std::filesystem::remove_all(dir);
        pellix::GameOptions o;
        o.dataDir = dir;
        o.pit.innerHalfWidth = columns * 0.52f;
        const float top = rows * (kRowPitch + lift) + lift;
        o.pit.wallHeight = top + 3.0f;
        // The spawn point (and with it the danger box) above the pile, so that
        // the full board does not end the game and freeze it under a pop-up.
        o.pit.spawnY = top + 4.0f;
        app = std::make_unique<pellix::GameApp>(o);
        gm = app->board();
        pellix::StateManager::instance()->CloseAllNow();
        gm->Play();
        Place(lift);
        if (lift == 0)
            for (int i = 0; i < 240; ++i) app->Frame(pellix::GameApp::kHeadlessFrame);
    }

    engine::Vec3 Slot(int c, int r, float lift) const {
        return {ColumnX(c, columns), 0.5f + lift + r * (kRowPitch + lift), 0};
    }

    void Place(float lift) {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) gm->RestoreBlock(Slot(c, r, lift), {0, 0, 0}, PileIndex(c, r));
    }

    // Puts every cube back where Place put it, still, for the pile to fall again.
    void Lift(float lift) {
        // Blocks() keeps the order Place added them in while nothing merges.
        const std::vector<pellix::Block*>& blocks = gm->Blocks();
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            const int c = static_cast<int>(i) % columns, r = static_cast<int>(i) / columns;
            blocks[i]->transform().SetPosition(Slot(c, r, lift));
            blocks[i]->transform().SetLocalEulerAngles({0, 0, 0});
            blocks[i]->Rig->SetVelocity({0, 0, 0});
            blocks[i]->Rig->SetAngularVelocity(0);
        }
    }

    void WakeAll() {
        for (pellix::Block* b : gm->Blocks()) b->Rig->SetVelocity({0, 0, 0});
    }

    // The player's next game in this session: the board goes back to the
    // pools and the pile is built and settles again.
    void NewGame() {
        gm->StartNewGame();
        pellix::StateManager::instance()->CloseAllNow();
        gm->SetDisableTouch(false);
        Place(0);
        for (int i = 0; i < 240; ++i) app->Frame(pellix::GameApp::kHeadlessFrame);
    }

    bool Intact() const {
        return !gm->IsFinish() && gm->Blocks().size() == static_cast<std::size_t>(columns * rows);
    }
    std::size_t Cubes() const { return gm->Blocks().size(); }
};

const char* CaseName(const char* kind, int cubes) {
    static std::map<std::string, std::string> names;
    std::string key = std::string(kind) + "/" + std::to_string(cubes);
    return names.emplace(key, key).first->second.c_str();
}

// The running case's name, for the stacks it prints.
const char* g_case = "";

template <class F, class... A>
auto Named(const char* name, F fn, A... args) {
    return [=](benchmark::State& state) {
        g_case = name;
        fn(state, args...);
    };
}

void Allocations(benchmark::State& state, std::uint64_t before, double frames) {
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::HeapAllocations() - before) / std::max(1.0, frames);
    bench::PrintAllocationStacks(g_case, frames, "frame");
}

// Drawn frames told apart by whether they met a text for the first time (a
// text image rendered or a run measured with a font, which the font library
// allocates for): `allocs_per_steady_frame` counts the frames that did not,
// whose texts had all been drawn before; `texts_made_per_frame` how many new
// ones frames met.
struct DrawnFrames {
    const engine::Renderer& renderer;
    std::uint64_t steadyAllocs = 0, steadyFrames = 0, frames = 0, made = 0;

    template <typename F>
    void Run(F&& frame) {
        const std::uint64_t allocs = bench::HeapAllocations(), texts = renderer.TextsMade();
        frame();
        const std::uint64_t newTexts = renderer.TextsMade() - texts;
        if (newTexts == 0) {
            steadyAllocs += bench::HeapAllocations() - allocs;
            ++steadyFrames;
        }
        made += newTexts;
        ++frames;
    }

    void Report(benchmark::State& state) const {
        if (steadyFrames > 0)
            state.counters["allocs_per_steady_frame"] = static_cast<double>(steadyAllocs) / static_cast<double>(steadyFrames);
        state.counters["steady_frames"] = static_cast<double>(steadyFrames);
        state.counters["texts_made_per_frame"] = static_cast<double>(made) / std::max<double>(1, static_cast<double>(frames));
    }
};

// The stacks of what a case's measured part allocates (see alloc_count.h).
struct Traced {
    Traced() { bench::TraceAllocations(true); }
    ~Traced() { bench::TraceAllocations(false); }
    Traced(const Traced&) = delete;
    Traced& operator=(const Traced&) = delete;
};

// ---- whole frames -----------------------------------------------------------

void FrameResting(benchmark::State& state, int columns, int rows) {
    Board board(columns, rows);
    if (!board.Intact()) return state.SkipWithError("the board did not settle as built");
    FrameTimes t(state);
    for (int i = 0; i < 60; ++i) board.app->Frame(pellix::GameApp::kHeadlessFrame);
    const std::uint64_t allocs = bench::HeapAllocations();
    {
        Traced traced;
        for (auto _ : state) t.Time([&] { board.app->Frame(pellix::GameApp::kHeadlessFrame); });
    }
    Allocations(state, allocs, static_cast<double>(state.iterations()));
    if (board.app->engine().lastPhysicsSteps() != 1) state.SkipWithError("physics did not step every frame");
    if (!board.Intact()) state.SkipWithError("the pile changed while measured");
    state.counters["cubes"] = static_cast<double>(board.Cubes());
    t.ReportFrame();
}

void FrameAwake(benchmark::State& state, int columns, int rows) {
    Board board(columns, rows);
    if (!board.Intact()) return state.SkipWithError("the board did not settle as built");
    FrameTimes t(state);
    for (int i = 0; i < 60; ++i) {
        board.WakeAll();
        board.app->Frame(pellix::GameApp::kHeadlessFrame);
    }
    const std::uint64_t allocs = bench::HeapAllocations();
    {
        Traced traced;
        for (auto _ : state) {
            board.WakeAll();
            t.Time([&] { board.app->Frame(pellix::GameApp::kHeadlessFrame); });
        }
    }
    Allocations(state, allocs, static_cast<double>(state.iterations()));
    if (!board.Intact()) state.SkipWithError("the pile changed while measured");
    state.counters["cubes"] = static_cast<double>(board.Cubes());
    t.ReportFrame();
}

constexpr float kFallLift = 0.25f;
constexpr int kFallFrames = 180;  // the pile lands and mostly settles

void FrameFalling(benchmark::State& state, int columns, int rows) {
    Board board(columns, rows, kFallLift);
    FrameTimes t(state);
    // One fall unmeasured: pools and scratch buffers grow to their size.
    for (int i = 0; i < kFallFrames; ++i) board.app->Frame(pellix::GameApp::kHeadlessFrame);
    board.Lift(kFallLift);
    int frame = 0;
    const std::uint64_t allocs = bench::HeapAllocations();
    {
        Traced traced;
        for (auto _ : state) {
            if (frame == kFallFrames) {
                board.Lift(kFallLift);
                frame = 0;
            }
            t.Time([&] { board.app->Frame(pellix::GameApp::kHeadlessFrame); });
            ++frame;
        }
    }
    Allocations(state, allocs, static_cast<double>(state.iterations()));
    if (!board.Intact()) state.SkipWithError("cubes merged or left while the pile fell");
    state.counters["cubes"] = static_cast<double>(board.Cubes());
    t.ReportFrame();
}

// Shots of the top cube's number down successive columns; each lands and
// merges once. Before the tops run into numbers that would chain, the game
// starts anew and the pile is built again (unmeasured), in the same session
// as a player's next game would be. The first game is counted on its own
// (`allocs_per_shot_cold`: pools, sounds and the store filling on a fresh
// session); then a few games play unmeasured, and `allocs_per_shot` counts
// what every shot of a warm session costs.
void FrameChurn(benchmark::State& state, int columns, int rows) {
    constexpr int kFramesPerShot = 45;
    constexpr int kWarmGames = 3;
    const int shotsPerGame = 2 * columns;
    Board board(columns, rows);
    FrameTimes t(state);
    // Box2D's continuous collision in each frame's step: the part of a
    // landing frame that the bullets around the shot cost.
    FrameTimes continuous(state);
    int frame = 0, shots = 0, shotsThisBoard = 0;
    std::uint64_t allocs = 0, measuredFrames = 0;
    auto shoot = [&] {
        pellix::Block* next = board.gm->CurrentInitBlock();
        if (!next || !next->CanShoot()) return false;
        const int c = shotsThisBoard % columns;
        pellix::Block* top = nullptr;
        for (pellix::Block* b : board.gm->Blocks())
            if (std::abs(b->transform().position().x - ColumnX(c, columns)) < 0.4f &&
                (!top || b->transform().position().y > top->transform().position().y))
                top = b;
        if (!top) return false;
        next->SetIndex(top->Index());
        engine::Vec3 p = next->transform().position();
        next->transform().SetPosition({ColumnX(c, columns), p.y, p.z});
        // As a finger shoots: down and up on the play area, through the
        // interface's hit test. No drag: the cube is already over its column,
        // and a drag reaches only the 5-wide pit's columns.
        engine::Input::PointerDown({540, 1200});
        engine::Input::PointerUp();
        if (board.gm->CurrentInitBlock() == next) return false;
        ++shotsThisBoard;
        return true;
    };
    // Pop-ups a merge opens (a new best number) are closed as a player would
    // before the next shot.
    auto beforeShot = [&] {
        pellix::StateManager::instance()->CloseAllNow();
        board.gm->SetDisableTouch(false);
    };
    auto newGame = [&] {
        board.NewGame();
        shotsThisBoard = 0;
        return board.Intact();
    };
    // One game's shots, unmeasured; the shots it made.
    auto playGame = [&] {
        int made = 0;
        for (int i = 0; i < shotsPerGame * kFramesPerShot && !board.gm->IsFinish(); ++i) {
            if (i % kFramesPerShot == 0) {
                beforeShot();
                if (shoot()) ++made;
            }
            board.app->Frame(pellix::GameApp::kHeadlessFrame);
        }
        return made;
    };
    bench::TraceAllocations(true);
    const std::uint64_t coldStart = bench::HeapAllocations();
    const int coldShots = playGame();
    const double cold = static_cast<double>(bench::HeapAllocations() - coldStart) / std::max(1, coldShots);
    bench::TraceAllocations(false);
    bench::PrintAllocationStacks((std::string(g_case) + " (first game)").c_str(), coldShots, "shot");
    for (int g = 1; g < kWarmGames; ++g) {
        if (!newGame()) return state.SkipWithError("the pile did not settle as built in a new game");
        playGame();
    }
    if (!newGame()) return state.SkipWithError("the pile did not settle as built in a new game");
    bench::TraceAllocations(true);
    std::uint64_t start = bench::HeapAllocations();
    for (auto _ : state) {
        if (frame % kFramesPerShot == 0) {
            beforeShot();
            if (shotsThisBoard >= shotsPerGame || board.gm->IsFinish()) {
                allocs += bench::HeapAllocations() - start;
                bench::TraceAllocations(false);
                if (!newGame()) return state.SkipWithError("the pile did not settle as built in a new game");
                bench::TraceAllocations(true);
                start = bench::HeapAllocations();
            }
            if (shoot()) ++shots;
        }
        t.Time([&] { board.app->Frame(pellix::GameApp::kHeadlessFrame); });
        // A headless frame takes one fixed step, or none while the game's
        // time is stopped.
        if (board.app->engine().lastPhysicsSteps() > 0)
            continuous.Add(engine::Physics::world()->LastStepTimes().continuousUs);
        ++frame;
        ++measuredFrames;
    }
    allocs += bench::HeapAllocations() - start;
    bench::TraceAllocations(false);
    bench::PrintAllocationStacks(g_case, shots, "shot");
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / std::max<double>(1, measuredFrames);
    state.counters["allocs_per_shot"] = static_cast<double>(allocs) / std::max(1, shots);
    state.counters["allocs_per_shot_cold"] = cold;
    state.counters["cubes"] = static_cast<double>(board.Cubes());
    state.counters["ccd_p99_us"] = continuous.P99();
    t.ReportFrame();
}

// A whole frame of the resting board drawn off-screen at the window's
// 540x960, each edge smoothed with `samples` per axis (1: feathered rims
// only): what the smoothing costs, drawn the way a software window draws.
void FrameDrawn(benchmark::State& state, int columns, int rows, int samples) {
    Board board(columns, rows);
    if (!board.Intact()) return state.SkipWithError("the board did not settle as built");
    std::string error;
    auto renderer = engine::Renderer::CreateHeadless(540, 960, &error);
    if (!renderer || !renderer->SetSamples(samples, &error)) return state.SkipWithError(error.c_str());
    FrameTimes t(state);
    auto frame = [&] {
        board.app->Frame(pellix::GameApp::kHeadlessFrame);
        board.app->Render(*renderer);
    };
    for (int i = 0; i < 30; ++i) frame();  // text caches fill
    DrawnFrames drawn{*renderer};
    const std::uint64_t allocs = bench::HeapAllocations();
    {
        Traced traced;
        for (auto _ : state) t.Time([&] { drawn.Run(frame); });
    }
    Allocations(state, allocs, static_cast<double>(state.iterations()));
    drawn.Report(state);
    state.counters["cubes"] = static_cast<double>(board.Cubes());
    t.ReportFrame();
}

// A whole frame of the home screen as the game opens on it (the pop-up over
// the board), drawn off-screen at 540x960 with edges feathered only: the
// screen a window shows while the player has not started.
void FrameDrawnHome(benchmark::State& state) {
    g_case = "Frame/drawn/home";
    static const std::string dir =
        (std::filesystem::temp_directory_path() / ("pellix-bench-home-" + std::to_string(getpid()))).string();
    std::filesystem::remove_all(dir);
    pellix::GameOptions o;
    o.dataDir = dir;
    auto app = std::make_unique<pellix::GameApp>(o);
    std::string error;
    auto renderer = engine::Renderer::CreateHeadless(540, 960, &error);
    if (!renderer || !renderer->SetSamples(1, &error)) return state.SkipWithError(error.c_str());
    FrameTimes t(state);
    auto frame = [&] {
        app->Frame(pellix::GameApp::kHeadlessFrame);
        app->Render(*renderer);
    };
    // The pop-up's entrance plays out and the text caches fill.
    for (int i = 0; i < 180; ++i) frame();
    DrawnFrames drawn{*renderer};
    const std::uint64_t allocs = bench::HeapAllocations();
    {
        Traced traced;
        for (auto _ : state) t.Time([&] { drawn.Run(frame); });
    }
    Allocations(state, allocs, static_cast<double>(state.iterations()));
    drawn.Report(state);
    t.ReportFrame();
    app.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

// What a window pays for a frame it does not draw: the resting-board frame
// plus summing up what it would draw, which tells it nothing changed.
void FrameProbed(benchmark::State& state, int columns, int rows) {
    Board board(columns, rows);
    if (!board.Intact()) return state.SkipWithError("the board did not settle as built");
    std::string error;
    auto renderer = engine::Renderer::CreateHeadless(540, 960, &error);
    if (!renderer) return state.SkipWithError(error.c_str());
    renderer->SetProbing(true);
    FrameTimes t(state);
    auto frame = [&] {
        board.app->Frame(pellix::GameApp::kHeadlessFrame);
        board.app->Render(*renderer);
    };
    for (int i = 0; i < 30; ++i) frame();
    const std::uint64_t allocs = bench::HeapAllocations();
    {
        Traced traced;
        for (auto _ : state) t.Time(frame);
    }
    Allocations(state, allocs, static_cast<double>(state.iterations()));
    state.counters["ui_items"] = static_cast<double>(renderer->LastSignature().ui.size());
    t.ReportFrame();
}

// What a merge shows (pop, burst from the pool, points, combo label) on a
// live board: one merge's feedback and a frame per iteration. The pools
// fill in a first round; after that a merge allocates nothing.
void MergeFeedback(benchmark::State& state, int columns, int rows) {
    Board board(columns, rows);
    if (!board.Intact()) return state.SkipWithError("the board did not settle as built");
    pellix::MergeFeedback* fb = board.gm->Feedback;
    if (!fb) return state.SkipWithError("the board has no merge feedback");
    const std::vector<pellix::Block*>& blocks = board.gm->Blocks();
    int k = 0;
    auto merge = [&] {
        pellix::Block* b = blocks[static_cast<std::size_t>(k) % blocks.size()];
        fb->OnMerge(*b, b->transform().position(), 64.0 * (1 + k % 9), 1 + k % 7);
        ++k;
        board.app->Frame(pellix::GameApp::kHeadlessFrame);
    };
    for (int i = 0; i < 240; ++i) merge();
    FrameTimes t(state);
    const std::uint64_t allocs = bench::HeapAllocations();
    {
        Traced traced;
        for (auto _ : state) t.Time(merge);
    }
    state.counters["allocs_per_merge"] =
        static_cast<double>(bench::HeapAllocations() - allocs) / std::max<double>(1, static_cast<double>(state.iterations()));
    bench::PrintAllocationStacks(g_case, static_cast<double>(state.iterations()), "merge");
    if (!board.Intact()) state.SkipWithError("the pile changed while measured");
    t.ReportFrame();
}

// ---- one physics tick: ours against bare Box2D --------------------------------

// A bare Box2D pit built like the game's: same walls, cube boxes shrunk by the
// same rounding skin, same damping, friction, restitution and iterations, and
// with `sensors` a sensor box per cube the size of the game's trigger.
struct BarePit {
    b2World world{b2Vec2(0, -9.81f)};
    std::vector<b2Body*> cubes;
    int columns, rows;

    static void Box(b2Body* body, b2Vec2 half, b2Vec2 at, bool sensor, float friction, float restitution) {
        const float r = std::min(b2_polygonRadius, 0.25f * std::min(half.x, half.y));
        b2PolygonShape shape;
        shape.SetAsBox(half.x - r, half.y - r, at, 0);
        shape.m_radius = r;
        b2FixtureDef fd;
        fd.shape = &shape;
        fd.isSensor = sensor;
        fd.density = sensor ? 0.0f : half.x * half.y / ((half.x - r) * (half.y - r));
        fd.friction = friction;
        fd.restitution = restitution;
        body->CreateFixture(&fd);
    }

    BarePit(int columns_, int rows_, float lift, bool sensors) : columns(columns_), rows(rows_) {
        const float w = columns * 0.52f;
        const float top = rows * (kRowPitch + lift) + lift;
        const float wallHeight = top + 3.0f;
        b2BodyDef sd;
        auto wall = [&](b2Vec2 at, b2Vec2 half) {
            sd.position = at;
            Box(world.CreateBody(&sd), half, b2Vec2_zero, false, 0.4f, 0);
        };
        wall({0, -0.5f}, {w + 0.6f, 0.5f});
        wall({-w - 0.3f, wallHeight / 2}, {0.3f, wallHeight / 2});
        wall({w + 0.3f, wallHeight / 2}, {0.3f, wallHeight / 2});
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                b2BodyDef bd;
                bd.type = b2_dynamicBody;
                bd.linearDamping = 0.1f;
                bd.angularDamping = 0.6f;
                b2Body* b = world.CreateBody(&bd);
                Box(b, {0.5f, 0.5f}, b2Vec2_zero, false, 0.5f, 0.05f);
                if (sensors) Box(b, {0.53f, 0.53f}, b2Vec2_zero, true, 0.6f, 0);
                cubes.push_back(b);
            }
        Lift(lift);
        if (lift == 0) {
            for (int i = 0; i < 240; ++i) Step();
            // Box2D alone keeps a packed pile awake on contact flicker; put it
            // to sleep as the game's world does, for a like-for-like rest.
            for (b2Body* b : cubes) b->SetAwake(false);
        }
    }

    void Lift(float lift) {
        for (std::size_t i = 0; i < cubes.size(); ++i) {
            const int c = static_cast<int>(i) % columns, r = static_cast<int>(i) / columns;
            cubes[i]->SetTransform({ColumnX(c, columns), 0.5f + lift + r * (kRowPitch + lift)}, 0);
            cubes[i]->SetLinearVelocity(b2Vec2_zero);
            cubes[i]->SetAngularVelocity(0);
            cubes[i]->SetAwake(true);
        }
    }

    void WakeAll() {
        for (b2Body* b : cubes) {
            b->SetLinearVelocity(b2Vec2_zero);
            b->SetAwake(true);
        }
    }

    void Step() { world.Step(kDt, 10, 6); }
};

enum class Pile { Resting, Awake, Falling };

const char* PileName(Pile p) {
    return p == Pile::Resting ? "resting" : p == Pile::Awake ? "awake" : "falling";
}

float LiftFor(Pile pile) { return pile == Pile::Falling ? kFallLift : 0; }

// A bare pit and its times, stepped as a case's pile is: woken every frame
// when awake, put back up every `kFallFrames` when falling.
struct BareSeries {
    BarePit pit;
    FrameTimes times;
    Pile pile;

    BareSeries(benchmark::State& state, Pile pile_, int columns, int rows, bool sensors)
        : pit(columns, rows, LiftFor(pile_), sensors), times(state), pile(pile_) {}

    void Before(int frame) {
        if (pile == Pile::Awake) pit.WakeAll();
        if (pile == Pile::Falling && frame == kFallFrames) pit.Lift(kFallLift);
    }
};

// `sensors`: the pit the Tick cases compare with; without, the solids alone.
// The sensor pit is stepped beside a solid one, for its own `x_solid`.
void BareTick(benchmark::State& state, Pile pile, bool sensors, int columns, int rows) {
    BareSeries bare(state, pile, columns, rows, sensors);
    std::unique_ptr<BareSeries> solid;
    if (sensors) solid = std::make_unique<BareSeries>(state, pile, columns, rows, false);
    int frame = 0;
    for (auto _ : state) {
        bare.Before(frame);
        if (solid) {
            solid->Before(frame);
            solid->times.Sample([&] { solid->pit.Step(); });
        }
        bare.times.Time([&] { bare.pit.Step(); });
        frame = frame == kFallFrames ? 1 : frame + 1;
    }
    bare.times.Report();
    if (solid) bare.times.Ratio("x_solid", solid->times);
}

// Our tick as the game runs it: moved poses pushed, the server's step with its
// sleep and trigger bookkeeping, poses written back, trigger-stay delivered.
// Both bare pits are stepped beside it, each frame, for its ratios.
void Tick(benchmark::State& state, Pile pile, int columns, int rows) {
    Board board(columns, rows, LiftFor(pile));
    if (pile != Pile::Falling && !board.Intact()) return state.SkipWithError("the board did not settle as built");
    BareSeries bare(state, pile, columns, rows, true), solid(state, pile, columns, rows, false);
    FrameTimes t(state);
    int frame = 0;
    for (int i = 0; i < 60; ++i) {
        if (pile == Pile::Awake) board.WakeAll();
        if (pile != Pile::Falling) engine::Physics::Step(kDt);
    }
    const std::uint64_t allocs = bench::HeapAllocations();
    std::uint64_t bareAllocs = 0;
    for (auto _ : state) {
        if (pile == Pile::Awake) board.WakeAll();
        if (pile == Pile::Falling && frame == kFallFrames) board.Lift(kFallLift);
        const std::uint64_t beforeBare = bench::HeapAllocations();
        bare.Before(frame);
        bare.times.Sample([&] { bare.pit.Step(); });
        solid.Before(frame);
        solid.times.Sample([&] { solid.pit.Step(); });
        bareAllocs += bench::HeapAllocations() - beforeBare;
        t.Time([] { engine::Physics::Step(kDt); });
        frame = frame == kFallFrames ? 1 : frame + 1;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::HeapAllocations() - allocs - bareAllocs) /
        std::max(1.0, static_cast<double>(state.iterations()));
    t.Report();
    t.Ratio("x_bare", bare.times);
    t.Ratio("x_solid", solid.times);
}

void Register() {
    struct Size {
        int columns, rows;
    };
    for (Size s : {Size{5, 8}, Size{15, 10}}) {
        const int n = s.columns * s.rows;
        auto reg = [&](const char* kind, auto fn) {
            const char* name = CaseName(kind, n);
            benchmark::RegisterBenchmark(name, Named(name, fn, s.columns, s.rows))
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
        };
        reg("Frame/resting", FrameResting);
        reg("Frame/awake", FrameAwake);
        reg("Frame/falling", FrameFalling);
        reg("Frame/churn", FrameChurn);
        reg("Merge/feedback", MergeFeedback);
        if (n == 40) {
            reg("Frame/probed", FrameProbed);
            for (int samples : {1, 2}) {
                const char* name = CaseName(("Frame/drawn/x" + std::to_string(samples)).c_str(), n);
                benchmark::RegisterBenchmark(name, Named(name, FrameDrawn, s.columns, s.rows, samples))
                    ->UseManualTime()
                    ->Unit(benchmark::kMicrosecond);
            }
        }
        for (Pile p : {Pile::Resting, Pile::Awake, Pile::Falling}) {
            const std::string kind = PileName(p);
            for (bool sensors : {true, false})
                benchmark::RegisterBenchmark(CaseName(((sensors ? "Bare/" : "BareSolid/") + kind).c_str(), n),
                                             BareTick, p, sensors, s.columns, s.rows)
                    ->UseManualTime()
                    ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(CaseName(("Tick/" + kind).c_str(), n), Tick, p, s.columns, s.rows)
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
        }
    }
}

const bool g_registered = (Register(), true);

BENCHMARK(FrameDrawnHome)->Name("Frame/drawn/home")->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
