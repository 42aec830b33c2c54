#pragma once
/// The two clocks. Game time is scaled by `timeScale` (0 freezes play);
/// real time always runs. The frame loop advances both; nothing here reads the
/// wall clock, so tests and scripted runs are deterministic.

#include <cstdint>

namespace engine {

class Time {
public:
    /// Scale applied to game time; 0 stops play, physics and game-clock tweens.
    static float timeScale();
    static void SetTimeScale(float scale);

    /// Seconds of game time in this frame (real delta × time scale).
    static float deltaTime();
    /// Seconds of real time in this frame.
    static float unscaledDeltaTime();
    /// Seconds of game time since start.
    static double time();
    /// Seconds of real time since start.
    static double realtimeSinceStartup();
    static std::int64_t frameCount();

    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
    /// Seconds of game time per physics step.
    static float fixedDeltaTime();

    /// Called by the frame loop at the start of every frame.
    static void BeginFrame(float realDelta);
    static void Reset();
};

}  // namespace engine
