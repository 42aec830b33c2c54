#include "engine/time.h"

namespace engine {
namespace {
struct State {
    float timeScale = 1;
    float delta = 0;
    float unscaled = 0;
    double time = 0;
    double real = 0;
    std::int64_t frames = 0;
    int targetFps = -1;
};
State g;
}  // namespace

float Time::timeScale() { return g.timeScale; }
void Time::SetTimeScale(float scale) { g.timeScale = scale < 0 ? 0 : scale; }
float Time::deltaTime() { return g.delta; }
float Time::unscaledDeltaTime() { return g.unscaled; }
double Time::time() { return g.time; }
double Time::realtimeSinceStartup() { return g.real; }
std::int64_t Time::frameCount() { return g.frames; }
int Time::targetFrameRate() { return g.targetFps; }
void Time::SetTargetFrameRate(int fps) { g.targetFps = fps; }
float Time::fixedDeltaTime() { return 1.0f / 60.0f; }

void Time::BeginFrame(float realDelta) {
    g.unscaled = realDelta;
    g.delta = realDelta * g.timeScale;
    g.time += g.delta;
    g.real += realDelta;
    ++g.frames;
}

void Time::Reset() { g = State{}; }

}  // namespace engine
