#pragma once
/// Records the game being played (see replay.h): every pointer and key event
/// fed to the engine, every change between background and foreground and the
/// delta of every frame, written as they happen.
///
/// While a game is recorded or replayed, its calendar clock is the one of the
/// recording: the moment it started plus the frames' real time, so that daily
/// prompts and timed offers fall on the same frame when it is replayed. When
/// the device's clock runs away from it (the computer slept) the recorder
/// moves the game's clock to the device's and writes that down too.

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/input.h"
#include "platform/firebase.h"
#include "game/replay/replay.h"

namespace pellix {

class GameRecorder : public engine::InputObserver {
public:
    /// Starts recording into `path`; the data folder and the preferences must
    /// be the ones the game is about to read. Nothing, with the reason, when
    /// the file cannot be made.
    /// `followDevice`: a game that runs in real time (the window) follows the
    /// device's clock when it jumps; a headless one runs faster than real time
    /// and keeps to its frames.
    static std::unique_ptr<GameRecorder> Start(const std::string& path, const std::string& dataDir,
                                               std::uint64_t seed, const nlohmann::json& launch,
                                               bool followDevice, std::string& error);
    ~GameRecorder() override;

    void Background(bool paused);
    void WindowClosed();
    /// A script command that acts on the game other than through input.
    void Command(const std::string& line);
    /// Called at the start of every frame, before the engine runs it.
    void BeforeFrame(float delta);
    /// Writes the end of the recording. True when all of it reached the file.
    bool Finish();
    const std::string& path() const;

    void OnPointerDown(engine::Vec2 p) override;
    void OnPointerMove(engine::Vec2 p) override;
    void OnPointerUp() override;
    void OnKeyDown(std::string_view key) override;

    /// Milliseconds since 1970 of the calendar clock now.
    /// How the remote configuration's fetch ended, as the launch settings
    /// keep it ("remoteFetch"): a replay answers with it and fetches nothing.
    static nlohmann::json FetchSettings(const platform::firebase::FetchRecord& fetch);
    static std::int64_t WallClockMs();
    /// Pins the calendar clock at `ms` (the start of a recording, or a jump in it).
    static void PinWallClock(std::int64_t ms);
    /// Moves the pinned calendar clock on by one frame's real time.
    static void AdvanceWallClock(float delta);

private:
    GameRecorder(std::unique_ptr<ReplayWriter> writer, bool followDevice)
        : writer_(std::move(writer)), followDevice_(followDevice) {}
    void Begin();
    /// Writes a change of the layout's size as the command `screen W H`
    /// before any event that happens on it. A replay runs on a screen of that
    /// many pixels, one to one with the layout that the pointer positions are
    /// in (a headless replay starts at 1080×1920, as a recording does).
    void NoteScreen();
    std::unique_ptr<ReplayWriter> writer_;
    bool followDevice_ = false;
    int layoutWidth_ = 1080, layoutHeight_ = 1920;
    /// What the game read when it started, until it is written.
    ReplayStart start_;
};

}  // namespace pellix
