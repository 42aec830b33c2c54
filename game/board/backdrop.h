#pragma once
/// Some life behind the pit: a few large, faint rounded squares drifting and
/// turning slowly over the backdrop's gradient. A handful of flat quads a
/// frame; their look is scene data.

#include <array>

#include "engine/object.h"
#include "engine/renderer.h"

namespace pellix {

class Backdrop : public engine::Component {
public:
    struct Shape {
        engine::Vec3 centre;  ///< world units, behind the pit
        float size;           ///< edge, world units
        engine::Color color;
        float driftX, driftY;  ///< amplitude, world units
        float period;          ///< seconds for one drift there and back
        float phase;           ///< share of the period
        float spinDegPerSecond;
    };
    std::array<Shape, 7> shapes{};
    int count = 0;

    void Update() override;
    void Render3D(engine::Renderer& renderer) override;

private:
    double time_ = 0;
};

}  // namespace pellix
