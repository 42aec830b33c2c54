#pragma once
/// Recorded games. A recording holds what the game read at its start (the
/// seed, the stored preferences, the files of the data folder, the calendar
/// time) and then, frame by frame, the real delta of the frame and everything
/// that reached the game before it: pointer and key events, going to the
/// background and back, the window closing. Fed back into a fresh data folder
/// with the same deltas, it plays the very same game.
///
/// The file is text, one line per frame, so that a tester can read it:
///
///     pellix-replay 2
///     {"build":"0.1.0","seed":7,"wallClockMs":...,"prefs":[...],"files":{...},"saves":{...},"launch":{...}}
///     f 16702 d540,1200 m601.5,1200
///     f h3c888889*120
///     f 16650 u k:escape
///     end 3602 9f2c1a0b44e3d871
///
/// A frame line is "f", the delta, then its events. The delta is whole
/// microseconds when the game was fed exactly that, else "h" and the float's
/// bits in hex; "*N" repeats an eventless frame N times. Events: "dX,Y" down,
/// "mX,Y" move, "u" up (positions in pixels of the 1080×1920 screen), "k:NAME"
/// a key, "p" to the background, "r" back, "q" the window closed, "wMS" the
/// calendar clock set to MS milliseconds since 1970 (after the device slept),
/// "c:TEXT" a script command that acts on the game directly. A line "t" and
/// events holds what came after the last frame. The last line
/// counts the frames and carries an FNV-1a hash of every byte before it, so a
/// damaged file is refused rather than replayed wrong. A file without that
/// line is the recording of a game that stopped while it was recorded (it
/// crashed, or was killed): it replays up to its last whole line, and says so.
///
/// A recording is self-contained and private. It holds the values the remote
/// configuration answered, not where they came from, so a replay reaches no
/// network; it leaves out the device id, and holds the save files unscrambled
/// (see `ReplayStart::saves`), so it gives away neither the id nor the key of
/// the player's saves. Every number read from one is bounded (the constants
/// below), so that a forged file is refused or replays in reasonable time and
/// memory, never with an out-of-range value.

#include <cstdint>
#include <fstream>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math.h"

namespace pellix {

struct ReplayEvent {
    enum class Kind : char {
        Down = 'd',
        Move = 'm',
        Up = 'u',
        Key = 'k',
        Background = 'p',
        Foreground = 'r',
        Quit = 'q',
        WallClock = 'w',
        Command = 'c',
    };
    Kind kind = Kind::Up;
    engine::Vec2 position{};
    /// Key name, or the command's text.
    std::string text;
    std::int64_t wallClockMs = 0;

    bool operator==(const ReplayEvent&) const = default;
};

struct ReplayFrame {
    float delta = 0;
    /// The frame runs this many times over (a run of eventless frames).
    std::int64_t repeat = 1;
    std::vector<ReplayEvent> events;
};

/// What the game read when it started.
struct ReplayStart {
    std::string build;
    std::uint64_t seed = 0;
    std::int64_t wallClockMs = 0;
    /// Every stored preference: key and value (an integer, a float or a text).
    std::vector<std::pair<std::string, nlohmann::json>> prefs;
    /// Files of the data folder by name, byte for byte (not the device id).
    std::vector<std::pair<std::string, std::string>> files;
    /// The save files by name, unscrambled: a replay scrambles them again with
    /// its own device id.
    std::vector<std::pair<std::string, std::string>> saves;
    /// How the game was launched, as far as it changes play (see
    /// `GameOptions::LaunchSettings`); null when not known.
    nlohmann::json launch;
};

struct Replay {
    ReplayStart start;
    /// Frames in order; a run of eventless frames is one entry (`repeat`).
    std::vector<ReplayFrame> frames;
    /// Events after the last frame (the window closed, say).
    std::vector<ReplayEvent> trailing;
    /// The file stops without its end line: the game stopped while it was
    /// recorded, and this is what it had written.
    bool cutShort = false;

    /// Frames in all, runs counted out.
    std::int64_t FrameCount() const;
};

class ReplayFormat {
public:
    static constexpr int kVersion = 2;
    static constexpr const char* kMagic = "pellix-replay";

    /// Bounds of what a recording may hold. A real game stays far inside
    /// them; the writer stops recording at the frame bound.
    /// Two hours at 60 frames a second: a replay of that many runs in
    /// seconds, even over a board full of cubes.
    static constexpr std::int64_t kMaxFrames = 2LL * 3600 * 60;
    static constexpr std::int64_t kMaxEvents = 1000000;
    /// Cubes laid by `place` commands.
    static constexpr int kMaxPlacedCubes = 256;
    /// One frame's real time: a day (the device slept).
    static constexpr float kMaxDelta = 86400.0f;
    /// The calendar clock, in milliseconds since 1970: up to the year 2200,
    /// and the frames' real time in all at most a year past it.
    static constexpr std::int64_t kMaxWallClockMs = 7258118400000LL;
    static constexpr double kMaxRecordedSeconds = 366.0 * 86400;
    static constexpr std::size_t kMaxPrefs = 4096;
    static constexpr std::size_t kMaxStartFiles = 64;
    static constexpr std::size_t kMaxStartFileBytes = 4u << 20;
    static constexpr std::size_t kMaxBytes = 64u << 20;
    /// Where a recorded pointer may be: the 1080×1920 screen and well beyond.
    static constexpr float kMaxPosition = 100000.0f;
    /// The script commands a recording holds (what the recorder writes:
    /// place, pref, ads, play, screen);
    /// any other makes it damaged.
    static bool IsRecordedCommand(std::string_view commandLine);

    /// Reads a recording. On any fault (another version or build, a damaged
    /// file, an empty one, a value out of bounds) nothing, with a one-line
    /// reason. A file cut short reads up to its last whole line (`cutShort`).
    static std::optional<Replay> Read(std::istream& in, const std::string& build,
                                      std::string& error);

    /// What the game is about to read from `dataDir` and the open preferences.
    static ReplayStart CaptureStart(const std::string& dataDir, std::uint64_t seed,
                                    std::int64_t wallClockMs, const std::string& build);
    /// Lays `start` into `dataDir` (which must be empty or missing) and the
    /// open preferences. False with the reason when it cannot.
    static bool Restore(const ReplayStart& start, const std::string& dataDir, std::string& error);
};

/// Writes a recording as the game runs: one line per frame, flushed about once
/// a second, closed with the end line by `Finish` (or the destructor).
class ReplayWriter {
public:
    /// Nothing, with the reason, when the file cannot be made.
    static std::unique_ptr<ReplayWriter> Create(const std::string& path, const ReplayStart& start,
                                                std::string& error);
    /// Makes the file but writes its start only with `Begin`: what a game
    /// learns while it boots (the remote configuration's answer) goes into it.
    static std::unique_ptr<ReplayWriter> Open(const std::string& path, std::string& error);
    void Begin(const ReplayStart& start);
    bool begun() const { return begun_; }
    ~ReplayWriter();
    ReplayWriter(const ReplayWriter&) = delete;
    ReplayWriter& operator=(const ReplayWriter&) = delete;

    /// An event that reaches the game before the next frame.
    void Event(const ReplayEvent& e);
    /// A frame of `delta` seconds runs, after the events given since the last
    /// one. Past `ReplayFormat::kMaxFrames` the recording ends.
    void Frame(float delta);
    /// Writes the end line and closes the file. True when everything written
    /// reached the file.
    bool Finish();
    const std::string& path() const { return path_; }

private:
    ReplayWriter() = default;
    void Put(std::string_view text);
    void FlushRun();

    std::ofstream out_;
    std::string path_;
    std::uint64_t hash_ = 0;
    std::int64_t frames_ = 0;
    std::string pendingEvents_;
    /// An eventless frame repeated: its delta text and count.
    std::string runDelta_;
    std::int64_t runCount_ = 0;
    std::int64_t sinceFlush_ = 0;
    bool begun_ = false;
    bool finished_ = false;
};

}  // namespace pellix
