/*
 * Turns what happens to a running game into replay events, in the order it happens. `Start`
 * captures the state the game is about to read, pins the calendar clock and hooks into the
 * engine's input; from then on input callbacks and `BeforeFrame` feed the writer. The captured
 * start is held back until `Begin`, which the first frame or `Finish` triggers. Layout changes and
 * clock jumps are noted ahead of the input or frame they affect.
 */
#include "game/replay/game_recorder.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/log.h"
#include "engine/screen.h"
#include "engine/ui/ui_system.h"
#include "engine/wall_clock.h"
#include "platform/firebase.h"

namespace pellix {
namespace {

using Ms = std::chrono::milliseconds;
/// How far the device's clock may run from the recording's before the game
/// follows it: more than any frame, less than anything a player would notice.
constexpr std::int64_t kWallClockDriftMs = 2000;

// The device's clock, read past the engine's pinned one; comparing it with `WallClockMs` is how
// `BeforeFrame` measures drift.
std::int64_t SystemMs() {
    return std::chrono::duration_cast<Ms>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

std::unique_ptr<GameRecorder> GameRecorder::Start(const std::string& path, const std::string& dataDir,
                                                  std::uint64_t seed, const nlohmann::json& launch,
                                                  bool followDevice, std::string& error) {
    std::int64_t now = std::clamp<std::int64_t>(WallClockMs(), 0, ReplayFormat::kMaxWallClockMs);
    ReplayStart start = ReplayFormat::CaptureStart(dataDir, seed, now, PELLIX_VERSION);
    start.launch = launch;
    auto writer = ReplayWriter::Open(path, error);
    if (!writer) return nullptr;
    // Pinned to the same `now` that the captured start holds, and only once the file is open, so a
    // failed start leaves the clock alone.
    PinWallClock(now);
    std::unique_ptr<GameRecorder> r(new GameRecorder(std::move(writer), followDevice));
    r->start_ = std::move(start);
    // The engine gets a raw pointer, so this comes last, when the recorder is complete; the
    // destructor takes it back.
    engine::Input::SetObserver(r.get());
    return r;
}

nlohmann::json GameRecorder::FetchSettings(const platform::firebase::FetchRecord& fetch) {
    using O = platform::firebase::FetchRecord::Outcome;
    switch (fetch.outcome) {
        case O::Fetched: return {{"outcome", "fetched"}, {"values", fetch.values}};
        case O::Failed: return {{"outcome", "failed"}, {"error", fetch.error}};
        case O::None: break;
    }
    return {{"outcome", "none"}};
}

GameRecorder::~GameRecorder() {
    // Detached before finishing, so that no input reaches a writer that has ended or an object
    // being destroyed.
    engine::Input::SetObserver(nullptr);
    Finish();
}

const std::string& GameRecorder::path() const { return writer_->path(); }

bool GameRecorder::Finish() {
    // A recording that ends before its first frame still needs its start written.
    Begin();
    return writer_->Finish();
}

// The start is written with the first frame of the game scene: by then the
// remote configuration has answered (the loading screen waits for it, a
// script lets it settle), and the recording keeps that answer.
void GameRecorder::Begin() {
    if (writer_->begun()) return;
    // Launch settings that are not an object stay as they are, because a string key on an array or
    // a number would throw.
    if (start_.launch.is_object())
        start_.launch["remoteFetch"] = FetchSettings(platform::firebase::RemoteConfig::LastFetch());
    writer_->Begin(start_);
    start_ = {};
}

void GameRecorder::Background(bool paused) {
    ReplayEvent e;
    e.kind = paused ? ReplayEvent::Kind::Background : ReplayEvent::Kind::Foreground;
    writer_->Event(e);
}

void GameRecorder::WindowClosed() { writer_->Event({ReplayEvent::Kind::Quit}); }

void GameRecorder::Command(const std::string& line) {
    ReplayEvent e;
    e.kind = ReplayEvent::Kind::Command;
    e.text = line;
    writer_->Event(e);
}

void GameRecorder::NoteScreen() {
    const engine::ui::UiScale m = engine::Screen::Mapping();
    const int w = static_cast<int>(std::lround(m.layoutWidth)), h = static_cast<int>(std::lround(m.layoutHeight));
    // Compared after rounding, so a fractional wobble writes nothing. A layout of 1080×1920 equals
    // the initial members and is not written; a change to 1080×2340 writes `screen 1080 2340`
    // once.
    if (w == layoutWidth_ && h == layoutHeight_) return;
    layoutWidth_ = w;
    layoutHeight_ = h;
    Command("screen " + std::to_string(w) + " " + std::to_string(h));
}

void GameRecorder::BeforeFrame(float delta) {
    NoteScreen();
    if (followDevice_) {
        std::int64_t device = SystemMs(), game = WallClockMs();
        // Applies in both directions and only beyond the limit: a gap of 2000 ms is left alone,
        // 2001 ms moves the game's clock. The event holds the same clamped value that was pinned
        // and precedes the record of this frame.
        if (std::llabs(device - game) > kWallClockDriftMs) {
            device = std::clamp<std::int64_t>(device, 0, ReplayFormat::kMaxWallClockMs);
            PinWallClock(device);
            ReplayEvent e;
            e.kind = ReplayEvent::Kind::WallClock;
            e.wallClockMs = device;
            writer_->Event(e);
        }
    }
    Begin();
    writer_->Frame(delta);
}

// Positions are kept in pixels of the layout, which is the headless screen a
// replay runs on (see NoteScreen); the window's output may be any size.
void GameRecorder::OnPointerDown(engine::Vec2 p) {
    NoteScreen();
    writer_->Event({ReplayEvent::Kind::Down, engine::ui::UiSystem::ToLayout(p)});
}
void GameRecorder::OnPointerMove(engine::Vec2 p) {
    NoteScreen();
    writer_->Event({ReplayEvent::Kind::Move, engine::ui::UiSystem::ToLayout(p)});
}
void GameRecorder::OnPointerUp() {
    NoteScreen();
    writer_->Event({ReplayEvent::Kind::Up});
}
void GameRecorder::OnKeyDown(std::string_view key) {
    NoteScreen();
    ReplayEvent e;
    e.kind = ReplayEvent::Kind::Key;
    e.text = std::string(key);
    writer_->Event(e);
}

std::int64_t GameRecorder::WallClockMs() {
    return std::chrono::duration_cast<Ms>(engine::WallClock::Now().time_since_epoch()).count();
}

void GameRecorder::PinWallClock(std::int64_t ms) {
    engine::WallClock::SetFixed(engine::WallClock::time_point(
        std::chrono::duration_cast<engine::WallClock::duration>(Ms(ms))));
}

// `delta` is in seconds, so 0.5 moves the clock by 500 ms. It passes through `double` seconds, and
// the cast drops what is finer than the clock's tick.
void GameRecorder::AdvanceWallClock(float delta) {
    engine::WallClock::Advance(std::chrono::duration_cast<engine::WallClock::duration>(
        std::chrono::duration<double>(static_cast<double>(delta))));
}

}  // namespace pellix
