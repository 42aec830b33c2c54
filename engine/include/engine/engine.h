#pragma once
/// One running game: its world, its physics, and the frame. The frame runs
/// input (already fed by the caller) → physics steps that are due, with their
/// trigger calls → Update of every component → routines and tweens, each on
/// its clock → deferred destruction. Rendering is separate so that headless
/// runs draw only when a screenshot is asked for.

#include <functional>
#include <memory>

#include "engine/object.h"
#include "engine/physics_world.h"

namespace engine {

class Renderer;
struct Camera;

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    World& world() { return *world_; }
    PhysicsWorld& physics() { return *physics_; }

    /// Advances one frame of `realDelta` seconds of real time. A long frame is
    /// clamped so that a stall does not fire a burst of physics steps.
    void Frame(float realDelta);
    /// Draws the world into `renderer`. The screen takes the renderer's output
    /// size first; `camera`, when given, is then asked for the camera to draw
    /// with, so that one fitted to the screen fits this output.
    void Render(Renderer& renderer, const std::function<Camera()>& camera = {});
    /// The application went to the background (true) or came back (false).
    void ApplicationPause(bool paused);

    /// Background gradient of every frame.
    Color clearTop = Color::Hex(0x2b3a67);
    Color clearBottom = Color::Hex(0x131a33);
    /// Physics steps in the last frame.
    int lastPhysicsSteps() const { return lastSteps_; }

    static constexpr float kMaxFrameDelta = 0.1f;
    static constexpr int kMaxStepsPerFrame = 5;

private:
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<World> world_;
    double accumulator_ = 0;
    int lastSteps_ = 0;
};

}  // namespace engine
