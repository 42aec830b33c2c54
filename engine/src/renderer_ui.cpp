// UI shapes: rounded rectangles with gradient, border, soft shadow and partial
// fills. Every edge gets a one-pixel rim fading to transparent, centred on the
// true edge, so shapes keep their exact size and still look smooth without
// multisampling.

#include <algorithm>
#include <array>
#include <cmath>

#include "renderer_internal.h"

namespace engine {

namespace {

std::array<gfx::HalfPlane, 2> WedgePlanes(Vec2 c, float fromDeg, float toDeg) {
    // Angles run clockwise on screen from straight up; the wedge is at most a
    // half turn, so it is the meet of two half-planes.
    float a = fromDeg * kDeg2Rad, b = toDeg * kDeg2Rad;
    Vec2 na{-std::cos(a), -std::sin(a)};
    Vec2 nb{std::cos(b), std::sin(b)};
    return {{{na, gfx::Dot2(na, c)}, {nb, gfx::Dot2(nb, c)}}};
}

// Outlines and colours of the rectangle being drawn, kept between calls: every
// panel, button and bar draws each frame, and none of it need allocate.
struct RectScratch {
    std::array<std::vector<Vec2>, 4> loops;
    std::array<std::vector<Color>, 5> colors;
};

RectScratch& Scratch() {
    thread_local RectScratch s;
    return s;
}

}  // namespace

void Renderer::Impl::DrawUiRect(const UiRectDraw& r) {
    const Rect& rc = r.rect;
    if (!(rc.w > 0 && rc.h > 0)) return;
    float amount = r.fill == FillMethod::None ? 1.0f : std::clamp(r.fillAmount, 0.0f, 1.0f);
    if (amount <= 0) return;
    float bw = std::max(0.0f, r.borderWidth);
    Color bc = r.borderColor;
    if (bw > 0 && bw < 1) {
        // Hairlines: one pixel at reduced strength reads as thinner.
        bc.a *= bw;
        bw = 1;
    }
    bool hasFill = r.color.a > 0;
    bool hasBorder = bw > 0 && bc.a > 0;
    if (!hasFill && !hasBorder) return;
    EnsureCleared();

    float radius = std::clamp(r.radius, 0.0f, std::min(rc.w, rc.h) * 0.5f);
    int segs = gfx::CornerSegments(radius + std::max(0.0f, r.shadow) * 0.5f);
    RectScratch& sx = Scratch();
    auto loop = [&](Rect base, float grow, std::vector<Vec2>& out) -> const std::vector<Vec2>& {
        gfx::RoundedRectLoop(base, radius, grow, segs, out);
        return out;
    };
    auto fillColor = [&](float y) {
        if (r.gradientBottom.a <= 0) return r.color;
        return Color::Lerp(r.color, r.gradientBottom, std::clamp((y - rc.y) / rc.h, 0.0f, 1.0f));
    };
    auto colorsOf = [&](const std::vector<Vec2>& pts, bool border, float alphaScale,
                        std::vector<Color>& out) -> const std::vector<Color>& {
        out.resize(pts.size());
        for (size_t i = 0; i < pts.size(); ++i) {
            Color c = border ? bc : fillColor(pts[i].y);
            out[i] = c.WithAlpha(c.a * alphaScale);
        }
        return out;
    };
    auto flat = [](size_t n, Color c, std::vector<Color>& out) -> const std::vector<Color>& {
        out.assign(n, c);
        return out;
    };

    scratch.Clear();
    if (r.shadow > 0) {
        // Like a CSS box shadow it lies only outside the shape, so translucent
        // panels do not show it through their body. It falls a little low,
        // as if lit from above.
        float s = r.shadow;
        float a = 0.32f * std::max(hasFill ? r.color.a : 0.0f, hasBorder ? bc.a : 0.0f);
        Color sc{0.04f, 0.05f, 0.16f, a};
        Rect low{rc.x, rc.y + s * 0.15f, rc.w, rc.h};
        const auto& l0 = loop(rc, 0, sx.loops[0]);
        const auto& l1 = loop(low, 0.3f * s, sx.loops[1]);
        const auto& l2 = loop(low, 0.8f * s, sx.loops[2]);
        const auto& c1 = flat(l1.size(), sc.WithAlpha(a * 0.42f), sx.colors[0]);
        gfx::AddRing(scratch, l0, flat(l0.size(), sc, sx.colors[1]), l1, c1);
        gfx::AddRing(scratch, l1, c1, l2, flat(l2.size(), sc.WithAlpha(0), sx.colors[1]));
    }
    if (hasFill) {
        // Under a border the fill reaches into its inner rim so no seam shows.
        const auto& body = loop(rc, hasBorder ? -(bw - 0.5f) : -0.5f, sx.loops[0]);
        const auto& cols = colorsOf(body, false, 1, sx.colors[0]);
        gfx::AddConvex(scratch, body.data(), cols.data(), static_cast<int>(body.size()), 0);
        if (!hasBorder) {
            const auto& rim = loop(rc, 0.5f, sx.loops[1]);
            gfx::AddRing(scratch, body, cols, rim, colorsOf(rim, false, 0, sx.colors[1]));
        }
    }
    if (hasBorder) {
        const auto& in0 = loop(rc, -bw - 0.5f, sx.loops[0]);
        const auto& in1 = loop(rc, -bw + 0.5f, sx.loops[1]);
        const auto& out0 = loop(rc, -0.5f, sx.loops[2]);
        const auto& out1 = loop(rc, 0.5f, sx.loops[3]);
        const auto& solid0 = colorsOf(in1, true, 1, sx.colors[0]);
        const auto& solid1 = colorsOf(out0, true, 1, sx.colors[1]);
        gfx::AddRing(scratch, in0, colorsOf(in0, true, 0, sx.colors[2]), in1, solid0);
        if (bw > 1) gfx::AddRing(scratch, in1, solid0, out0, solid1);
        gfx::AddRing(scratch, out0, solid1, out1, colorsOf(out1, true, 0, sx.colors[3]));
    }

    if (amount >= 1) {
        batch.Add(scratch, nullptr);
        return;
    }
    mesh.Clear();
    int origin = r.fillOrigin;
    if (r.fill == FillMethod::Horizontal) {
        gfx::HalfPlane h = origin == 1 ? gfx::HalfPlane{{-1, 0}, -(rc.x + rc.w * (1 - amount))}
                                       : gfx::HalfPlane{{1, 0}, rc.x + rc.w * amount};
        gfx::ClipMesh(scratch, &h, 1, mesh);
    } else if (r.fill == FillMethod::Vertical) {
        gfx::HalfPlane h = origin == 1 ? gfx::HalfPlane{{0, 1}, rc.y + rc.h * amount}
                                       : gfx::HalfPlane{{0, -1}, -(rc.y + rc.h * (1 - amount))};
        gfx::ClipMesh(scratch, &h, 1, mesh);
    } else {
        float start = 90.0f * static_cast<float>(std::clamp(origin, 0, 3)) + r.fillTurn;
        float sweep = 360.0f * amount;
        Vec2 c = rc.Center();
        float first = std::min(sweep, 180.0f);
        auto planes = WedgePlanes(c, start, start + first);
        gfx::ClipMesh(scratch, planes.data(), 2, mesh);
        if (sweep > 180.0f) {
            planes = WedgePlanes(c, start + 180.0f, start + sweep);
            gfx::ClipMesh(scratch, planes.data(), 2, mesh);
        }
    }
    batch.Add(mesh, nullptr);
}

}  // namespace engine
