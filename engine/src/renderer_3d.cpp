// The 3-D pass: bevelled, lit cubes with labels on their faces, flat quads and
// particles. There is no depth buffer: whole items are drawn back to front by
// distance from the eye, which is exact for the non-overlapping convex shapes
// this game shows (a convex shape's front faces never overlap each other).

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "renderer_internal.h"

namespace engine {

namespace {

// Toward the light: from above, a little left and in front of the pit, so top
// faces are brightest, front faces show the cube's own colour and the sides
// fall off.
const Vec3 kLight = Vec3(-0.42f, 0.85f, -0.55f).Normalized();
constexpr float kFeather = 1.0f;

struct Material {
    float ambient, diffuse, specular, shininess, gradient;
    bool metal;
};
// The plastic's gradient darkens the low part of every side face, where a
// cube meets the floor or the cube under it, and lifts the top edge.
constexpr Material kPlastic{0.60f, 0.78f, 0.30f, 28.0f, 0.15f, false};
constexpr Material kMetal{0.50f, 0.80f, 0.95f, 14.0f, 0.30f, true};

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

/// `height` is -1 at the bottom of the cube and 1 at its top.
Color Shade(Color base, const Material& m, Vec3 n, Vec3 p, Vec3 eye, float height, float alpha) {
    float ndl = std::max(0.0f, Vec3::Dot(n, kLight));
    float k = (m.ambient + m.diffuse * ndl) * (1.0f + m.gradient * height);
    Vec3 h = (kLight + (eye - p).Normalized()).Normalized();
    float highlight = m.specular * std::pow(std::max(0.0f, Vec3::Dot(n, h)), m.shininess);
    Color c;
    if (m.metal) {
        // Metal keeps its hue in the highlights and goes deep in the shade.
        k = k * k;
        c = {Clamp01(base.r * k), Clamp01(base.g * k), Clamp01(base.b * k), 1};
        c = Color::Lerp(c, Color(1, 0.98f, 0.9f, 1), Clamp01(highlight));
    } else {
        c = {base.r * std::min(k, 1.0f), base.g * std::min(k, 1.0f), base.b * std::min(k, 1.0f), 1};
        // Over-lit surfaces wash toward white rather than clipping per channel,
        // which keeps saturated colours from turning into a different hue.
        if (k > 1) c = Color::Lerp(c, Color(1, 1, 1, 1), Clamp01((k - 1) * 0.7f));
        c = Color::Lerp(c, Color(1, 1, 1, 1), Clamp01(highlight));
    }
    c.a = alpha;
    return c;
}

}  // namespace

bool Renderer::Impl::AddWorldPolygon(const Vec3* points, const Color* colors, int count,
                                     float feather) {
    struct V {
        Vec3 v;
        Color c;
    };
    std::array<V, 64> in{}, out{};
    int n = std::min(count, 48);
    float nearZ = projector.NearClip();
    bool anyFront = false, anyBehind = false, anyNearEnough = false;
    for (int i = 0; i < n; ++i) {
        in[i] = {projector.ToView(points[i]), colors[i]};
        anyFront |= in[i].v.z >= nearZ;
        anyBehind |= in[i].v.z < nearZ;
        anyNearEnough |= in[i].v.z <= projector.FarClip();
    }
    if (!anyFront || !anyNearEnough) return false;
    const V* poly = in.data();
    if (anyBehind) {
        int m = 0;
        for (int i = 0; i < n; ++i) {
            const V& a = in[i];
            const V& b = in[(i + 1) % n];
            bool ina = a.v.z >= nearZ, inb = b.v.z >= nearZ;
            if (ina) out[m++] = a;
            if (ina != inb) {
                float t = (nearZ - a.v.z) / (b.v.z - a.v.z);
                out[m++] = {Vec3::Lerp(a.v, b.v, t), Color::Lerp(a.c, b.c, t)};
            }
        }
        n = m;
        poly = out.data();
    }
    std::array<Vec2, 64> screen;
    std::array<Color, 64> cols;
    for (int i = 0; i < n; ++i) {
        screen[i] = projector.ViewToScreen(poly[i].v);
        cols[i] = poly[i].c;
    }
    gfx::AddConvex(mesh, screen.data(), cols.data(), n, feather);
    return n >= 3;
}

void Renderer::Impl::Flush3D() {
    if (cubes.empty() && quads.empty() && particles.empty()) return;
    EnsureCleared();
    Vec3 eye = projector.Eye();
    std::vector<Item>& items = order;  // kept for its capacity
    items.clear();
    auto dist2 = [&](Vec3 p) {
        Vec3 d = p - eye;
        return Vec3::Dot(d, d);
    };
    for (size_t i = 0; i < cubes.size(); ++i)
        items.push_back({cubes[i].layer, dist2(cubes[i].position), 0, static_cast<int>(i)});
    for (size_t i = 0; i < quads.size(); ++i)
        items.push_back({quads[i].layer, dist2(quads[i].center), 1, static_cast<int>(i)});
    for (size_t i = 0; i < particles.size(); ++i)
        items.push_back({particles[i].layer, dist2(particles[i].position), 2, static_cast<int>(i)});
    // Equal keys keep the order they were queued in, as a stable sort would
    // (without the buffer one allocates each time); an unordered distance
    // (NaN) sorts first, where it cannot break the ordering.
    for (Item& it : items)
        if (std::isnan(it.distance2)) it.distance2 = std::numeric_limits<float>::infinity();
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.distance2 != b.distance2) return a.distance2 > b.distance2;
        if (a.kind != b.kind) return a.kind < b.kind;
        return a.index < b.index;
    });
    // Shadows fall on what lies under layer 0 (floor, walls) and under every
    // cube, so they go in just before the first item of layer 0 or above.
    bool shadowsDone = shadowOpacity <= 0 && wallShadowOpacity <= 0;
    for (const Item& it : items) {
        mesh.Clear();
        if (it.layer >= 0 && !shadowsDone) {
            for (const CubeDraw& c : cubes) {
                if (c.layer < 0) continue;
                if (wallShadowOpacity > 0) DrawCubeWallShadow(c);
                if (shadowOpacity > 0) DrawCubeShadow(c);
            }
            shadowsDone = true;
        }
        if (it.kind == 0) DrawCubeNow(cubes[it.index]);
        if (it.kind == 1) DrawQuadNow(quads[it.index]);
        if (it.kind == 2) DrawParticleNow(particles[it.index]);
        batch.Add(mesh, nullptr);
    }
    mesh.Clear();
    cubes.clear();
    quads.clear();
    particles.clear();
}

void Renderer::Impl::DrawCubeShadow(const CubeDraw& c) {
    float alpha = Clamp01(c.alpha) * Clamp01(c.color.a);
    Vec3 h = Vec3(std::fabs(c.size.x), std::fabs(c.size.y), std::fabs(c.size.z)) * 0.5f;
    float lowest = 1e30f;
    Vec3 corners[8];
    for (int i = 0; i < 8; ++i) {
        corners[i] = c.position + c.rotation * Vec3((i & 1 ? 1 : -1) * h.x, (i & 2 ? 1 : -1) * h.y,
                                                    (i & 4 ? 1 : -1) * h.z);
        lowest = std::min(lowest, corners[i].y);
    }
    float height = lowest - shadowGroundY;
    float strength = shadowOpacity * alpha * Clamp01(1 - height / 3.0f);
    if (strength <= 0.003f || height < -0.25f) return;
    // Cast away from the light, further the higher the cube floats.
    float reach = 0.06f + std::max(0.0f, height) * 0.5f;
    Vec3 shift{-kLight.x * reach, 0, -kLight.z * reach};
    Vec2 pts[8];
    for (int i = 0; i < 8; ++i) {
        const Vec3 p = corners[i];
        Vec3 v = projector.ToView({p.x + shift.x, shadowGroundY + 0.001f, p.z + shift.z});
        if (v.z < projector.NearClip()) return;
        pts[i] = projector.ViewToScreen(v);
    }
    Vec3 vc = projector.ToView({c.position.x, shadowGroundY, c.position.z});
    float soft = (0.14f + std::max(0.0f, height) * 0.35f) * projector.PixelsPerUnit(vc.z);
    gfx::ConvexHull(pts, 8, hull);
    gfx::AddSoftConvex(mesh, hull, Color(0.12f, 0.08f, 0.3f, strength), soft);
}

void Renderer::Impl::DrawCubeWallShadow(const CubeDraw& c) {
    float alpha = Clamp01(c.alpha) * Clamp01(c.color.a);
    float strength = wallShadowOpacity * alpha;
    if (strength <= 0.003f) return;
    Vec3 h = Vec3(std::fabs(c.size.x), std::fabs(c.size.y), std::fabs(c.size.z)) * 0.5f;
    // Cast along a fixed slant, down and to the right as the scene light
    // would, but short: a drop shadow that gives the pile depth.
    const Vec3 slant{0.22f, -0.30f, 1};
    Vec2 pts[8];
    for (int i = 0; i < 8; ++i) {
        Vec3 p = c.position + c.rotation * Vec3((i & 1 ? 1 : -1) * h.x, (i & 2 ? 1 : -1) * h.y,
                                                (i & 4 ? 1 : -1) * h.z);
        float t = wallShadowZ - p.z;
        if (t < 0) return;  // in front of a cube poking through the wall: no shadow
        Vec3 v = projector.ToView(p + slant * t);
        if (v.z < projector.NearClip()) return;
        pts[i] = projector.ViewToScreen(v);
    }
    Vec3 vc = projector.ToView({c.position.x, c.position.y, wallShadowZ});
    float soft = 0.22f * projector.PixelsPerUnit(vc.z);
    gfx::ConvexHull(pts, 8, hull);
    gfx::AddSoftConvex(mesh, hull, Color(0.03f, 0.03f, 0.12f, strength), soft);
}

void Renderer::Impl::DrawCubeNow(const CubeDraw& c) {
    const float h[3] = {std::fabs(c.size.x) * 0.5f, std::fabs(c.size.y) * 0.5f,
                        std::fabs(c.size.z) * 0.5f};
    if (h[0] <= 0 || h[1] <= 0 || h[2] <= 0) return;
    float alpha = Clamp01(c.alpha) * Clamp01(c.color.a);
    if (alpha <= 0.002f) return;
    Vec3 eye = projector.Eye();
    auto toWorld = [&](Vec3 local) { return c.position + c.rotation * local; };

    if (c.outlineWidth > 0 && c.outlineColor.a > 0) {
        Vec2 corners[8];
        bool ok = true;
        for (int i = 0; i < 8 && ok; ++i) {
            Vec3 v = projector.ToView(toWorld(
                {(i & 1 ? 1 : -1) * h[0], (i & 2 ? 1 : -1) * h[1], (i & 4 ? 1 : -1) * h[2]}));
            ok = v.z >= projector.NearClip();
            if (ok) corners[i] = projector.ViewToScreen(v);
        }
        if (ok) {
            gfx::ConvexHull(corners, 8, hull);
            gfx::GrowConvex(hull, c.outlineWidth, ring);
            ringColors.assign(ring.size(), c.outlineColor.WithAlpha(c.outlineColor.a * alpha));
            gfx::AddConvex(mesh, ring.data(), ringColors.data(), static_cast<int>(ring.size()), 1.2f);
        }
    }

    const Material& mat = c.metallic ? kMetal : kPlastic;
    const float inner[3] = {h[0] - std::min({h[0], h[1], h[2]}) * 0.16f,
                            h[1] - std::min({h[0], h[1], h[2]}) * 0.16f,
                            h[2] - std::min({h[0], h[1], h[2]}) * 0.16f};
    auto emit = [&](const Vec3* local, int n, Vec3 localNormal) {
        Vec3 normal = (c.rotation * localNormal).Normalized();
        Vec3 world[4];
        Color cols[4];
        for (int i = 0; i < n; ++i) world[i] = toWorld(local[i]);
        if (Vec3::Dot(normal, eye - world[0]) <= 1e-6f) return false;
        for (int i = 0; i < n; ++i)
            cols[i] = Shade(c.color, mat, normal, world[i], eye, local[i].y / h[1], alpha);
        return AddWorldPolygon(world, cols, n, kFeather);
    };
    auto axis = [](int a, float v) {
        Vec3 r;
        (a == 0 ? r.x : a == 1 ? r.y : r.z) = v;
        return r;
    };

    // Bevels along the 12 edges: between face a (sign sa) and face b (sign sb).
    for (int a = 0; a < 3; ++a) {
        for (int b = a + 1; b < 3; ++b) {
            int e = 3 - a - b;
            for (int sa = -1; sa <= 1; sa += 2) {
                for (int sb = -1; sb <= 1; sb += 2) {
                    Vec3 onA = axis(a, sa * h[a]) + axis(b, sb * inner[b]);
                    Vec3 onB = axis(a, sa * inner[a]) + axis(b, sb * h[b]);
                    Vec3 lo = axis(e, -inner[e]), hi = axis(e, inner[e]);
                    Vec3 quad[4] = {onA + lo, onA + hi, onB + hi, onB + lo};
                    emit(quad, 4,
                         axis(a, static_cast<float>(sa)) + axis(b, static_cast<float>(sb)));
                }
            }
        }
    }
    // Corner facets.
    for (int i = 0; i < 8; ++i) {
        float sx = i & 1 ? 1.0f : -1.0f, sy = i & 2 ? 1.0f : -1.0f, sz = i & 4 ? 1.0f : -1.0f;
        Vec3 tri[3] = {{sx * h[0], sy * inner[1], sz * inner[2]},
                       {sx * inner[0], sy * h[1], sz * inner[2]},
                       {sx * inner[0], sy * inner[1], sz * h[2]}};
        emit(tri, 3, {sx, sy, sz});
    }
    // Main faces last among the cube's polygons: their rims then soften the
    // bevel edges instead of the other way round.
    struct Face {
        Vec3 normal, up;
    };
    const Face faces[6] = {{{0, 0, -1}, {0, 1, 0}}, {{0, 0, 1}, {0, 1, 0}},
                           {{-1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}},
                           {{0, 1, 0}, {0, 0, 1}},  {{0, -1, 0}, {0, 0, -1}}};
    auto extent = [](Vec3 dir, const float* ext) {
        return std::fabs(dir.x) * ext[0] + std::fabs(dir.y) * ext[1] + std::fabs(dir.z) * ext[2];
    };
    // A face seen edge-on squeezes its number into a sliver that reads as a
    // stray mark ("64(" at a side, a line over the waiting cube's top): labels
    // fade out as their face turns away and are gone well before it does.
    // Top faces seen from the shooter's height sit below the threshold: their
    // squashed numbers were noise next to the front ones.
    constexpr float kLabelGoneFacing = 0.50f, kLabelFullFacing = 0.62f;
    const Face* labelled[6];
    float labelFade[6];
    int labelCount = 0;
    for (const Face& f : faces) {
        Vec3 right = Vec3::Cross(f.normal, f.up);
        Vec3 centre = f.normal * extent(f.normal, h);
        float ir = extent(right, inner), iu = extent(f.up, inner);
        Vec3 quad[4] = {centre - right * ir - f.up * iu, centre + right * ir - f.up * iu,
                        centre + right * ir + f.up * iu, centre - right * ir + f.up * iu};
        if (!emit(quad, 4, f.normal)) continue;
        if (!c.metallic && f.normal.y == 0) AddGloss(c, quad, f.up, alpha);
        if (c.label.empty()) continue;
        Vec3 toEye = (eye - toWorld(centre)).Normalized();
        float facing = Vec3::Dot((c.rotation * f.normal).Normalized(), toEye);
        float fade = std::clamp((facing - kLabelGoneFacing) / (kLabelFullFacing - kLabelGoneFacing),
                                0.0f, 1.0f);
        if (fade <= 0) continue;
        labelFade[labelCount] = fade * fade * (3 - 2 * fade);
        labelled[labelCount++] = &f;
    }
    if (labelCount == 0 || c.labelAlpha <= 0) return;
    batch.Add(mesh, nullptr);
    mesh.Clear();
    for (int i = 0; i < labelCount; ++i) {
        const Face& f = *labelled[i];
        Vec3 right = Vec3::Cross(f.normal, f.up);
        Vec3 centre = toWorld(f.normal * extent(f.normal, h));
        DrawCubeLabel(c, centre, c.rotation * right, c.rotation * f.up, extent(right, h),
                      extent(f.up, h), labelFade[i]);
    }
}

void Renderer::Impl::AddGloss(const CubeDraw& c, const Vec3* face, Vec3 localUp, float alpha) {
    // A soft sheen over the upper part of a side face, strongest at its top
    // edge, fading out above the middle: the light's highlight on plastic.
    // It follows the face, so a turned cube carries it on another side.
    Vec3 up = c.rotation * localUp;
    float facingUp = std::clamp(up.y, 0.0f, 1.0f);
    // Just under a fifth: SDL blends it in place at full weight, a level
    // brighter than the blit it went through before, and the digits keep
    // their three to one against the face under it.
    float a = 0.195f * alpha * facingUp * facingUp;
    if (a <= 0.004f) return;
    Vec3 w[4];
    for (int i = 0; i < 4; ++i) w[i] = c.position + c.rotation * face[i];
    // face[0..1] is the lower edge, face[2..3] the upper one.
    Vec3 lo0 = Vec3::Lerp(w[0], w[3], 0.45f), lo1 = Vec3::Lerp(w[1], w[2], 0.45f);
    Vec3 band[4] = {lo0, lo1, w[2], w[3]};
    Color cols[4] = {Color(1, 1, 1, 0), Color(1, 1, 1, 0), Color(1, 1, 1, a), Color(1, 1, 1, a)};
    AddWorldPolygon(band, cols, 4, 0);
}

void Renderer::Impl::DrawCubeLabel(const CubeDraw& c, Vec3 center, Vec3 right, Vec3 up,
                                   float halfRight, float halfUp, float fade) {
    // Share of the face the glyphs may take: big enough to read at a glance,
    // with room left for four digits.
    constexpr float kMaxHeight = 0.50f, kMaxWidth = 0.80f;
    constexpr int kRefPx = 64;
    Vec3 vc = projector.ToView(center);
    if (vc.z < projector.NearClip()) return;
    const gfx::TextImage* ref = text.Get(c.label, kRefPx, true, 0);
    if (!ref || ref->ink.w <= 0 || ref->ink.h <= 0) return;

    // Render the glyphs at about the size they will cover on screen, since the
    // software rasteriser samples textures without filtering.
    float fit =
        std::min(kMaxHeight * 2 * halfUp / ref->ink.h, kMaxWidth * 2 * halfRight / ref->ink.w);
    float wantPx = kRefPx * fit * projector.PixelsPerUnit(vc.z) * static_cast<float>(samples);
    // Steps of about 6% keep the glyphs within a few percent of 1:1.
    int want = std::clamp(static_cast<int>(std::lround(wantPx)), 8, 384);
    int step = want <= 32 ? 2 : want <= 64 ? 4 : want <= 128 ? 8 : want <= 256 ? 16 : 32;
    int px = (want + step / 2) / step * step;
    const gfx::TextImage* img = px == kRefPx ? ref : text.Get(c.label, px, true, 0);
    if (!img || img->ink.w <= 0 || img->ink.h <= 0) return;
    float s =
        std::min(kMaxHeight * 2 * halfUp / img->ink.h, kMaxWidth * 2 * halfRight / img->ink.w);

    float x0 = std::max(0.0f, img->ink.x - 2.0f), y0 = std::max(0.0f, img->ink.y - 2.0f);
    float x1 = std::min<float>(img->w, img->ink.x + img->ink.w + 2.0f);
    float y1 = std::min<float>(img->h, img->ink.y + img->ink.h + 2.0f);
    float icx = img->ink.x + img->ink.w * 0.5f, icy = img->ink.y + img->ink.h * 0.5f;
    float alpha = Clamp01(c.alpha) * Clamp01(c.color.a) * Clamp01(c.labelAlpha) *
                  Clamp01(c.labelColor.a) * Clamp01(fade);
    if (alpha <= 0.002f) return;

    // A 4x4 grid keeps the affine texture mapping close to true perspective.
    constexpr int kGrid = 4;
    auto addPass = [&](Vec3 offset, Color color) {
        int base = static_cast<int>(mesh.vertices.size());
        for (int gy = 0; gy <= kGrid; ++gy) {
            for (int gx = 0; gx <= kGrid; ++gx) {
                float tx = x0 + (x1 - x0) * gx / kGrid, ty = y0 + (y1 - y0) * gy / kGrid;
                Vec3 p = center + offset + right * ((tx - icx) * s) - up * ((ty - icy) * s);
                Vec3 v = projector.ToView(p);
                if (v.z < projector.NearClip()) {
                    mesh.vertices.resize(base);
                    return false;
                }
                mesh.Add(projector.ViewToScreen(v), color, {tx / img->w, ty / img->h});
            }
        }
        for (int gy = 0; gy < kGrid; ++gy) {
            for (int gx = 0; gx < kGrid; ++gx) {
                int i = base + gy * (kGrid + 1) + gx;
                mesh.Triangle(i, i + 1, i + kGrid + 2);
                mesh.Triangle(i, i + kGrid + 2, i + kGrid + 1);
            }
        }
        return true;
    };
    Color shadow{c.color.r * 0.45f, c.color.g * 0.45f, c.color.b * 0.45f, 0.55f * alpha};
    Vec3 drop = right * (halfRight * 0.045f) - up * (halfUp * 0.06f);
    if (addPass(drop, shadow)) addPass({}, c.labelColor.WithAlpha(alpha));
    batch.Add(mesh, img->texture);
    mesh.Clear();
}

void Renderer::Impl::DrawQuadNow(const QuadDraw& q) {
    float w = std::fabs(q.size.x), hgt = std::fabs(q.size.y);
    if (w <= 0 || hgt <= 0 || q.color.a <= 0) return;
    // Kept for their capacity: every quad of every frame comes through here.
    std::vector<Vec2>& loop = hull;
    float radius = std::clamp(q.cornerRadius, 0.0f, std::min(w, hgt) * 0.5f);
    if (radius > 0) {
        float z = std::max(projector.NearClip(), projector.ToView(q.center).z);
        int segments = gfx::CornerSegments(radius * projector.PixelsPerUnit(z));
        gfx::RoundedRectLoop({-w * 0.5f, -hgt * 0.5f, w, hgt}, radius, 0, std::min(segments, 11), loop);
    } else {
        loop.assign({{-w * 0.5f, -hgt * 0.5f},
                     {w * 0.5f, -hgt * 0.5f},
                     {w * 0.5f, hgt * 0.5f},
                     {-w * 0.5f, hgt * 0.5f}});
    }
    std::vector<Vec3>& world = worldLoop;
    std::vector<Color>& cols = ringColors;
    world.resize(loop.size());
    cols.resize(loop.size());
    for (size_t i = 0; i < loop.size(); ++i) {
        world[i] = q.center + q.rotation * Vec3(loop[i].x, loop[i].y, 0);
        float t = (loop[i].y + hgt * 0.5f) / hgt;
        cols[i] = q.gradientTop.a > 0 ? Color::Lerp(q.color, q.gradientTop, t) : q.color;
    }
    AddWorldPolygon(world.data(), cols.data(), static_cast<int>(world.size()), kFeather);
}

void Renderer::Impl::DrawParticleNow(const ParticleDraw& p) {
    if (p.size <= 0 || p.color.a <= 0) return;
    Vec3 v = projector.ToView(p.position);
    if (v.z < projector.NearClip() || v.z > projector.FarClip()) return;
    Vec2 c = projector.ViewToScreen(v);
    float r = 0.5f * p.size * projector.PixelsPerUnit(v.z);
    if (r < 0.3f) return;
    std::array<Vec2, 48> pts;
    std::array<Color, 48> cols;
    int n = 4;
    if (p.square) {
        float a0 = (p.rotationDeg + 45.0f) * kDeg2Rad;
        float rr = r * std::sqrt(2.0f);
        for (int i = 0; i < 4; ++i) {
            float a = a0 + i * 0.5f * kPi;
            pts[i] = c + Vec2{std::cos(a), std::sin(a)} * rr;
        }
    } else {
        n = std::clamp(static_cast<int>(r * 0.8f), 8, 48);
        for (int i = 0; i < n; ++i) {
            float a = 2 * kPi * i / n;
            pts[i] = c + Vec2{std::cos(a), std::sin(a)} * r;
        }
    }
    cols.fill(p.color);
    gfx::AddConvex(mesh, pts.data(), cols.data(), n, kFeather);
}

}  // namespace engine
