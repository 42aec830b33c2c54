#pragma once
/// The user interface's frame work: draws every enabled canvas of its world
/// in canvas order after the 3-D pass, hit-tests the pointer against them and
/// sends pointer events to what it hits. One per scene. While anything of the
/// interface is under the finger, the touch goes to the interface and not to
/// lower pointer targets (such as a play area).

#include <memory>
#include <vector>

#include "engine/input.h"
#include "engine/object.h"
#include "engine/ui/ui_scale.h"

namespace engine::ui {

class Canvas;
class Graphic;
class RectTransform;

class UiSystem : public Component, public PointerTarget {
public:
    UiSystem();
    ~UiSystem() override;

    /// The first enabled one of the current world, or none.
    static UiSystem* Current();

    /// Pointer order of the interface among input targets.
    static constexpr int kPointerOrder = 0;

    /// The topmost raycast-target graphic under a point (output px), or none.
    Graphic* Raycast(Vec2 screenPx) const;
    /// The object that gets the events of a hit: the graphic's own object or
    /// its nearest ancestor within the canvas that holds a pointer handler;
    /// none when nothing in that chain handles pointers.
    static GameObject* HandlerObject(const Graphic* hit);
    /// Enabled canvases of the world, in drawing order.
    std::vector<Canvas*> CanvasesInOrder() const;
    /// How many times a canvas's tree has been flattened for drawing and hit
    /// testing (for tests and benchmarks): only a change in that tree makes
    /// it flatten again.
    std::uint64_t ListBuilds() const;

    /// The screen's current mapping (`Screen::Mapping`): drawing a frame
    /// makes the screen follow the output drawn into, so hit tests use the
    /// layout of what the player sees.
    UiScale Scale() const;
    /// A rectangle in output pixels under the current mapping.
    Rect ToScreen(const RectTransform& rt) const;
    /// Output pixels to layout pixels under the screen's mapping.
    static Vec2 ToLayout(Vec2 outputPx);

    void RenderUi(Renderer& renderer) override;
    int PointerOrder() const override { return kPointerOrder; }
    bool HitTest(Vec2 screenPx) const override;
    void OnPointerDown(Vec2 screenPx) override;
    void OnPointerMove(Vec2 screenPx) override;
    void OnPointerUp(Vec2 screenPx) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

}  // namespace engine::ui
