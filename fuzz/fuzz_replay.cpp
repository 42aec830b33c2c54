// Recordings someone sent: a file is either refused with a one-line reason or
// read within the format's bounds; what is read writes back to the same
// recording; and a short one replays into a fresh folder without crashing,
// writing nowhere but that folder.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/replay_runner.h"
#include "engine/log.h"
#include "fuzz_support.h"
#include "game/replay/replay.h"

using namespace pellix;

namespace {

// Frames a recording may hold before it is only read, not replayed: fuzzing
// wants many short runs. PELLIX_FUZZ_FRAMES changes it.
std::int64_t FrameBudget() {
    static const std::int64_t budget = [] {
        const char* v = std::getenv("PELLIX_FUZZ_FRAMES");
        return v ? std::atoll(v) : 300;
    }();
    return budget;
}

/// The frames as the game sees them: adjacent eventless frames of one length
/// are one run, however the file split them into lines.
struct Run {
    float delta;
    std::int64_t repeat;
    std::vector<ReplayEvent> events;
};
std::vector<Run> Runs(const Replay& r) {
    std::vector<Run> out;
    for (const ReplayFrame& f : r.frames) {
        // -0 and +0 are the same frame length; the text keeps only one.
        if (f.events.empty() && !out.empty() && out.back().events.empty() && out.back().delta == f.delta)
            out.back().repeat += f.repeat;
        else
            out.push_back({f.delta, f.repeat, f.events});
    }
    return out;
}

void CheckBounds(const Replay& r) {
    if (r.FrameCount() > ReplayFormat::kMaxFrames) fuzz::Fail("more frames than the bound");
    std::int64_t events = static_cast<std::int64_t>(r.trailing.size());
    for (const ReplayFrame& f : r.frames) {
        if (!(f.delta >= 0 && f.delta <= ReplayFormat::kMaxDelta)) fuzz::Fail("a frame length out of bounds");
        if (f.repeat < 1) fuzz::Fail("a run of no frames");
        events += static_cast<std::int64_t>(f.events.size());
        for (const ReplayEvent& e : f.events)
            if (e.kind == ReplayEvent::Kind::Command && !ReplayFormat::IsRecordedCommand(e.text))
                fuzz::Fail("a command the recorder never writes: " + e.text);
    }
    if (events > ReplayFormat::kMaxEvents) fuzz::Fail("more events than the bound");
    if (r.start.wallClockMs < 0 || r.start.wallClockMs > ReplayFormat::kMaxWallClockMs)
        fuzz::Fail("a calendar clock out of bounds");
    if (r.start.files.size() + r.start.saves.size() > ReplayFormat::kMaxStartFiles) fuzz::Fail("too many files");
}

void CheckRoundTrip(const Replay& r) {
    const std::string path = (fuzz::ScratchDir() / "again.pxr").string();
    std::string error;
    {
        auto w = ReplayWriter::Create(path, r.start, error);
        if (!w) fuzz::Fail("cannot write the recording again: " + error);
        for (const ReplayFrame& f : r.frames) {
            for (const ReplayEvent& e : f.events) w->Event(e);
            for (std::int64_t k = 0; k < f.repeat; ++k) w->Frame(f.delta);
        }
        for (const ReplayEvent& e : r.trailing) w->Event(e);
        if (!w->Finish()) fuzz::Fail("the recording written again did not reach its file");
    }
    std::ifstream in(path, std::ios::binary);
    auto again = ReplayFormat::Read(in, PELLIX_VERSION, error);
    if (!again) fuzz::Fail("what was read does not read back: " + error);
    if (again->cutShort) fuzz::Fail("written whole, read as cut short");
    const ReplayStart &a = r.start, &b = again->start;
    if (a.seed != b.seed || a.wallClockMs != b.wallClockMs || a.prefs != b.prefs || a.files != b.files ||
        a.saves != b.saves || a.launch != b.launch)
        fuzz::Fail("the start reads back different");
    auto x = Runs(r), y = Runs(*again);
    bool same = x.size() == y.size() && r.trailing == again->trailing;
    for (std::size_t i = 0; same && i < x.size(); ++i)
        same = x[i].delta == y[i].delta && x[i].repeat == y[i].repeat && x[i].events == y[i].events;
    if (!same) fuzz::Fail("the frames read back different");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string error;
    auto replay = ReplayFormat::Read(in, PELLIX_VERSION, error);
    if (!replay) {
        if (error.empty() || error.find('\n') != std::string::npos) fuzz::Fail("a refusal that is not one line: " + error);
        return 0;
    }
    CheckBounds(*replay);
    if (replay->FrameCount() > 100000) return 0;
    CheckRoundTrip(*replay);

    std::int64_t asked = replay->FrameCount();
    for (const ReplayFrame& f : replay->frames)
        for (const ReplayEvent& e : f.events)
            if (e.kind == ReplayEvent::Kind::Command && e.text.rfind("play", 0) == 0) asked += 1200;
    if (asked > FrameBudget()) return 0;
    // A fresh folder each time: a replay starts from an empty one, and what
    // it writes must stay inside it.
    const std::filesystem::path folder = fuzz::ScratchDir() / "replay";
    std::filesystem::remove_all(folder);
    engine::Log::Reset();
    GameOptions options;
    options.headless = true;
    std::ostringstream out, err;
    ReplayRunner::Run(*replay, options, folder.string(), {}, out, err);
    std::filesystem::remove_all(folder);
    return 0;
}
