#pragma once
/// A faint mark where the waiting cube would come to rest if shot now: on the
/// top of the highest cube under it, or on the floor. It only shows while the
/// cube can be shot; its look is scene data.

#include "engine/object.h"
#include "engine/render_components.h"

namespace pellix {

class LandingGuide : public engine::Component {
public:
    // ---- Scene data -----------------------------------------------------------
    engine::SpriteRenderer* Mark = nullptr;
    /// The mark's colours at full strength (bottom and top edge).
    engine::Color color{1, 1, 1, 0.10f};
    engine::Color colorTop{1, 1, 1, 0.26f};
    float floorTop = 0;
    /// A cube's edge, world units.
    float cubeSize = 0.97f;
    /// Seconds to fade in once a cube is ready.
    float fadeSeconds = 0.25f;

    /// Where the mark's centre goes for a cube at `x`, or the floor when no
    /// cube lies under it.
    float LandingY(float x) const;
    /// Whether the mark shows now (tests, the state dump).
    bool Showing() const { return strength_ > 0.01f; }

    void Update() override;

private:
    float strength_ = 0;
};

}  // namespace pellix
