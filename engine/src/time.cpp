/*
 * Keeps the frame clock in one shared record: BeginFrame advances it by the real frame length, and
 * the getters read back what the last call left there.
 */
#include "engine/time.h"

namespace engine {
namespace {
struct TimeState {
    float timeScale = 1;
    float delta = 0;
    float unscaled = 0;
    double time = 0;
    double real = 0;
    std::int64_t frames = 0;
    int targetFps = -1;
};
TimeState g_time;
}  // namespace

float Time::timeScale() { return g_time.timeScale; }
// Negative scales become 0, so scaling can stop game time but not turn it backwards.
void Time::SetTimeScale(float scale) { g_time.timeScale = scale < 0 ? 0 : scale; }
float Time::deltaTime() { return g_time.delta; }
float Time::unscaledDeltaTime() { return g_time.unscaled; }
double Time::time() { return g_time.time; }
double Time::realtimeSinceStartup() { return g_time.real; }
std::int64_t Time::frameCount() { return g_time.frames; }
int Time::targetFrameRate() { return g_time.targetFps; }
void Time::SetTargetFrameRate(int fps) { g_time.targetFps = fps; }
float Time::fixedDeltaTime() { return 1.0f / 60.0f; }

void Time::BeginFrame(float realDelta) {
    g_time.unscaled = realDelta;
    // At scale 0.5 a 0.02 s frame adds 0.01 to time and 0.02 to real.
    g_time.delta = realDelta * g_time.timeScale;
    g_time.time += g_time.delta;
    g_time.real += realDelta;
    ++g_time.frames;
}

void Time::Reset() { g_time = TimeState{}; }

}  // namespace engine
