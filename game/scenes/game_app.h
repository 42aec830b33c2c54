#pragma once
/// The game as one object: the engine, the stores and the game scene, booted
/// the same way for the desktop window and for headless runs.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/audio.h"
#include <nlohmann/json_fwd.hpp>

#include "engine/engine.h"
#include "engine/renderer.h"
#include "game/core/services.h"
#include "game/scenes/game_scene.h"
#include "platform/setup.h"

namespace pellix {

class GameManager;
class GameRecorder;

struct GameOptions {
    bool headless = true;
    std::uint64_t seed = 1;
    /// Empty: the platform's per-user data folder.
    std::string dataDir;
    bool developmentKeys = true;
    /// The pit; tests and benchmarks use wider ones.
    PitLayout pit;
    /// Makes what the board and the screens reach outside the game; installed
    /// before the scene's objects wake. Empty: the defaults (nothing behind them).
    std::function<std::unique_ptr<Services>()> makeServices;
    /// Non-empty: the game is recorded into this file (see replay.h).
    std::string recordPath;
    /// Set: a replay; the calendar clock starts at these milliseconds since
    /// 1970 and moves with the frames.
    std::optional<std::int64_t> replayWallClockMs;
    /// Play sound on a device (`soundSettings` says which). Off, or when the
    /// device cannot be opened, every sound is still made, only silent.
    bool soundDevice = false;
    engine::Audio::DeviceSettings soundSettings;
    /// Reference px of a simulated notch across the top of the screen; 0: none.
    float safeAreaTop = 0;
    /// Layout px kept free at the bottom of the screen (a phone's home bar); 0: none.
    float safeAreaBottom = 0;
    /// Frames keep to the wall clock: a headless run that mixes its sound
    /// into a device or a file sounds as the window would.
    bool realTime = false;
    /// Start at the loading screen, as the window does; off: straight at the
    /// game scene (tests and scripts that do not ask for the loader).
    bool startAtLoading = false;
    /// The game's own services: analytics, remote pacing, leaderboards and
    /// rating over the platform stand-ins, with their components in the scene
    /// (`makeServices`, when set, still decides what is installed).
    bool gameServices = false;
    /// How the platform stand-ins answer in this run.
    platform::PlatformSetup platform;
    /// The local ad network's settings (JSON text); empty: its defaults. The
    /// launcher turns it into `makeServices`.
    std::string adsSettings;

    /// What of these a replay must set as the recorded game had it: the
    /// development keys, the notch, which services, how the stand-ins answer.
    nlohmann::json LaunchSettings() const;
    /// Takes those back from a recording, and never fetches the remote
    /// configuration. False, with the reason, on a value it cannot use.
    bool ApplyLaunchSettings(const nlohmann::json& launch, std::string& error);
};

class GameApp {
public:
    explicit GameApp(const GameOptions& options);
    ~GameApp();
    GameApp(const GameApp&) = delete;
    GameApp& operator=(const GameApp&) = delete;

    engine::Engine& engine() { return *engine_; }
    /// The board; none while the loading screen is up.
    GameManager* board() const { return board_; }
    /// The game scene is up (it has been built).
    bool InGameScene() const { return board_ != nullptr; }
    const GameOptions& options() const { return options_; }

    /// One frame of `realDelta` seconds.
    void Frame(float realDelta);
    /// Draws the current state into `renderer`.
    void Render(engine::Renderer& renderer);
    /// The application goes to the background (true) or comes back (false).
    void Pause(bool paused);
    /// A script command that acts on the game other than through input; a
    /// recording keeps it.
    void RecordCommand(const std::string& line);
    /// The window was closed (a recording notes it).
    void WindowClosed();
    /// The recording, when there is one: its file, and whether all of it has
    /// been written so far. `FinishRecording` closes it.
    const GameRecorder* recorder() const { return recorder_.get(); }
    bool FinishRecording();
    /// Set when --record could not start: the reason.
    const std::string& recordError() const { return recordError_; }
    /// Draws the current state headless, at the screen's output size, and
    /// writes it as PNG.
    bool Screenshot(const std::string& path, std::string* error);

    /// The headless screen's size until a script or a recording changes it
    /// (`engine::Screen::SetOutputSize`).
    static constexpr int kHeadlessWidth = 1080;
    static constexpr int kHeadlessHeight = 1920;
    /// Seconds of real time in one headless frame.
    static constexpr float kHeadlessFrame = 1.0f / 60.0f;
    /// How often changes the store could not write are tried again (real seconds).
    static constexpr float kStoreRetrySeconds = 2.0f;

private:
    void BuildGameScene(engine::World& world);

    GameOptions options_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<engine::Renderer> offscreen_;
    GameManager* board_ = nullptr;
    std::unique_ptr<GameRecorder> recorder_;
    std::string recordError_;
    bool wallClockFollowsFrames_ = false;
    /// Headless runs that play sound keep to real time, so the mix sounds like the window.
    void PaceToRealTime(float realDelta);
    std::chrono::steady_clock::time_point paceStart_;
    double pacedSeconds_ = -1;  // below 0: not started
    float storeRetryClock_ = 0;  // real seconds since the store last retried its kept changes
};

}  // namespace pellix
