#include "engine/engine.h"

#include <algorithm>

#include "engine/input.h"
#include "engine/physics.h"
#include "engine/renderer.h"
#include "engine/routine.h"
#include "engine/screen.h"
#include "engine/scene_manager.h"
#include "engine/time.h"
#include "engine/tween.h"
#include "engine/ui/ui_scale.h"

namespace engine {

namespace {

// A simulated notch: black over the cut-off band, with the camera's rounded
// housing hanging into it, the way such phones look.
void DrawCutout(Renderer& renderer) {
    float top = Screen::topCutout();
    if (top <= 0) return;
    const ui::UiScale s = Screen::Mapping();
    UiRectDraw band;
    band.rect = s.ToScreen(Rect{0, 0, s.layoutWidth, top});
    band.color = Color(0, 0, 0, 1);
    renderer.DrawUiRect(band);
    UiRectDraw lens;
    float d = std::min(top * 0.5f, 40.0f);
    lens.rect = s.ToScreen(Rect{s.layoutWidth / 2 - d / 2, (top - d) / 2, d, d});
    lens.color = Color(0.08f, 0.09f, 0.14f, 1);
    lens.radius = d * s.scale / 2;
    renderer.DrawUiRect(lens);
}

}  // namespace

Engine::Engine() : physics_(std::make_unique<PhysicsWorld>(Vec2{0, -9.81f})) {
    Physics::SetWorld(physics_.get());
    world_ = std::make_unique<World>();
    world_->AddDestroyHook([](GameObject& o) {
        Tweens().KillTarget(&o.transform());
        Tweens().KillTarget(&o);
        for (const auto& c : o.components()) Tweens().KillTarget(c.get());
        Routines().StopAllForObject(&o);
    });
}

Engine::~Engine() {
    // Tweens and routines hold references into the world's objects.
    Tweens().Clear();
    Routines().Clear();
    world_.reset();
    Tweens().Clear();
    Routines().Clear();
    Physics::SetWorld(nullptr);
    physics_.reset();
}

void Engine::Frame(float realDelta) {
    realDelta = std::clamp(realDelta, 0.0f, kMaxFrameDelta);
    Time::BeginFrame(realDelta);

    const double fixed = Time::fixedDeltaTime();
    accumulator_ += Time::deltaTime();
    lastSteps_ = 0;
    // The tolerance keeps 1/60 s frames at exactly one step each despite
    // rounding in the sum.
    while (accumulator_ >= fixed - 1e-7 && lastSteps_ < kMaxStepsPerFrame) {
        Physics::Step(static_cast<float>(fixed));
        accumulator_ -= fixed;
        ++lastSteps_;
    }
    if (lastSteps_ == kMaxStepsPerFrame) accumulator_ = std::min(accumulator_, fixed);
    if (accumulator_ < 0) accumulator_ = 0;

    world_->UpdateComponents();
    Routines().Update(Time::deltaTime(), Time::unscaledDeltaTime());
    Tweens().Update(Time::deltaTime(), Time::unscaledDeltaTime());
    world_->FlushDestroyed();
    SceneManager::EndOfFrame(*world_);
    Input::EndFrame();
}

void Engine::Render(Renderer& renderer, const std::function<Camera()>& camera) {
    renderer.BeginFrame(clearTop, clearBottom);
    // The output's size is known once the frame has begun (a window may just
    // have been resized); the layout and the camera follow it before anything
    // is drawn.
    Screen::SetOutputSize(renderer.Width(), renderer.Height());
    if (camera) renderer.SetCamera(camera());
    world_->Render3D(renderer);
    renderer.Flush3D();
    world_->RenderUi(renderer);
    DrawCutout(renderer);
    renderer.EndFrame();
}

void Engine::ApplicationPause(bool paused) { world_->SendApplicationPause(paused); }

}  // namespace engine
