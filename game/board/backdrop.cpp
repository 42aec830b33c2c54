#include "game/board/backdrop.h"

#include <algorithm>
#include <cmath>

#include "engine/time.h"

namespace pellix {

void Backdrop::Update() {
    // Real time: the backdrop keeps breathing under a pop-up, and its clock
    // has nothing to do with play.
    time_ += engine::Time::unscaledDeltaTime();
}

void Backdrop::Render3D(engine::Renderer& renderer) {
    for (int i = 0; i < std::min<int>(count, static_cast<int>(shapes.size())); ++i) {
        const Shape& s = shapes[static_cast<size_t>(i)];
        float a = 2 * engine::kPi * static_cast<float>(std::fmod(time_ / s.period + s.phase, 1.0));
        engine::QuadDraw q;
        q.center = s.centre + engine::Vec3(s.driftX * std::sin(a), s.driftY * std::cos(a), 0);
        q.size = {s.size, s.size};
        q.rotation = engine::Quat::Euler(
            {0, 0, static_cast<float>(std::fmod(time_ * s.spinDegPerSecond, 360.0)) + s.phase * 90});
        q.color = s.color;
        q.gradientTop = s.color.WithAlpha(s.color.a * 1.8f);
        q.cornerRadius = s.size * 0.18f;
        q.layer = -2;
        // A few pixels a second: a window at rest may show it at a low rate.
        q.ambient = true;
        renderer.DrawQuad(q);
    }
}

}  // namespace pellix
