/*
 * Builds indexed triangle meshes from 2-D outlines and converts points between world space and
 * screen pixels. The fill functions append to the caller's mesh, so indices are offset by the
 * vertex count found on entry and several shapes can share one mesh. The outline functions
 * overwrite their output loop instead, and such a loop can then be filled, softened or paired into
 * a ring. Outward directions come from the sign of the loop's area, which lets the fills and the
 * grow step accept either winding. Projector::Set must run before the projections give results for
 * a particular camera.
 */
#include "renderer_geometry.h"

#include <algorithm>
#include <cmath>

namespace engine::gfx {

// The other mesh's indices count from its own first vertex, so each is shifted by the vertices
// already here: with 4 present, index 2 becomes 6.
void Mesh::Append(const Mesh& other) {
    int base = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    for (int i : other.indices) indices.push_back(base + i);
}

namespace {

// Shoelace sum: positive for counter-clockwise loops with y up, which appear clockwise on screen
// where y points down. Callers use the sign for winding and the size to reject slivers.
float SignedArea(const Vec2* p, int n) {
    float a = 0;
    for (int i = 0; i < n; ++i) {
        const Vec2& u = p[i];
        const Vec2& v = p[(i + 1) % n];
        a += u.x * v.y - v.x * u.y;
    }
    return a * 0.5f;
}

Vertex Lerp(const Vertex& a, const Vertex& b, float t) {
    return {a.p + (b.p - a.p) * t, Color::Lerp(a.c, b.c, t), a.uv + (b.uv - a.uv) * t};
}

}  // namespace

void AddConvex(Mesh& mesh, const Vec2* points, const Color* colors, int count, float feather) {
    if (count < 3) return;
    float area = SignedArea(points, count);
    // Nearly flat outlines have no reliable inside or outside. Leaving here, before anything is
    // added, keeps the mesh untouched.
    if (std::fabs(area) < 1e-4f) return;
    int base = static_cast<int>(mesh.vertices.size());
    for (int i = 0; i < count; ++i) mesh.Add(points[i], colors[i]);
    // A fan from the first point covers the polygon only because it is convex.
    for (int i = 1; i + 1 < count; ++i) mesh.Triangle(base, base + i, base + i + 1);
    if (feather <= 0) return;

    // Outward edge normal: for positive area (counter-clockwise with y up) the
    // outside of edge (dx, dy) is (dy, -dx).
    float s = area > 0 ? 1.0f : -1.0f;
    auto edgeNormal = [&](int i) {
        Vec2 e = points[(i + 1) % count] - points[i];
        return Normalized2(Vec2{e.y, -e.x} * s);
    };
    int outer = static_cast<int>(mesh.vertices.size());
    for (int i = 0; i < count; ++i) {
        Vec2 n0 = edgeNormal((i + count - 1) % count);
        Vec2 n1 = edgeNormal(i);
        Vec2 m = Normalized2(n0 + n1);
        // Opposite normals, where the outline folds back on itself, cancel to a zero bisector; the
        // outgoing edge's normal stands in.
        if (m.x == 0 && m.y == 0) m = n1;
        // Miter so the rim keeps its width at corners, capped for sharp ones.
        float c = std::max(0.5f, Dot2(m, n1));
        Color faded = colors[i].WithAlpha(0);
        // Dividing by the cosine of the half angle keeps the rim's width measured across the
        // edges. At a right-angled corner c is about 0.707, so the point moves 1.41 * feather; the
        // 0.5 floor limits that to twice the feather.
        mesh.Add(points[i] + m * (feather / c), faded);
    }
    for (int i = 0; i < count; ++i) {
        int j = (i + 1) % count;
        mesh.Triangle(base + i, base + j, outer + j);
        mesh.Triangle(base + i, outer + j, outer + i);
    }
}

void AddRing(Mesh& mesh, const std::vector<Vec2>& inner, const std::vector<Color>& innerColors,
             const std::vector<Vec2>& outer, const std::vector<Color>& outerColors) {
    // Surplus points of the longer loop are ignored, but each colour list needs at least n entries
    // because its length is not checked.
    size_t n = std::min(inner.size(), outer.size());
    if (n < 2) return;
    int base = static_cast<int>(mesh.vertices.size());
    for (size_t i = 0; i < n; ++i) mesh.Add(inner[i], innerColors[i]);
    for (size_t i = 0; i < n; ++i) mesh.Add(outer[i], outerColors[i]);
    int o = base + static_cast<int>(n);
    for (size_t i = 0; i < n; ++i) {
        int a = static_cast<int>(i), b = static_cast<int>((i + 1) % n);
        mesh.Triangle(base + a, base + b, o + b);
        mesh.Triangle(base + a, o + b, o + a);
    }
}

// One segment per 2.5 px of radius, kept within 2 to 24: radius 10 gives 4, and from 60 up the
// count stays at 24.
int CornerSegments(float radiusPx) {
    return std::clamp(static_cast<int>(std::ceil(radiusPx / 2.5f)), 2, 24);
}

void RoundedRectLoop(Rect rect, float radius, float grow, int segments, std::vector<Vec2>& out) {
    float x0 = rect.x - grow, y0 = rect.y - grow;
    float x1 = rect.x + rect.w + grow, y1 = rect.y + rect.h + grow;
    float r = std::max(0.0f, radius + grow);
    // Limits the radius to half the shorter side so neighbouring arcs cannot overlap: a 100 by 40
    // rectangle with radius 30 gets 20. At radius 0 each corner's points coincide, yet the point
    // count stays the same.
    r = std::min({r, std::max(0.0f, (x1 - x0) * 0.5f), std::max(0.0f, (y1 - y0) * 0.5f)});
    // Corner centres and starting angles, clockwise on screen from top-left.
    const Vec2 centres[4] = {
        {x0 + r, y0 + r}, {x1 - r, y0 + r}, {x1 - r, y1 - r}, {x0 + r, y1 - r}};
    const float starts[4] = {kPi, 1.5f * kPi, 0.0f, 0.5f * kPi};
    out.clear();
    out.reserve(4 * (segments + 1));
    for (int c = 0; c < 4; ++c) {
        for (int i = 0; i <= segments; ++i) {
            // Both ends of the quarter turn are emitted, so segments must be at least 1; the
            // straight sides arise from joining one corner's last point to the next one's first.
            float a = starts[c] + 0.5f * kPi * static_cast<float>(i) / segments;
            out.push_back({centres[c].x + r * std::cos(a), centres[c].y + r * std::sin(a)});
        }
    }
}

// Cuts each triangle by one plane after another, feeding the surviving polygon into the next cut.
// Results are appended to `out`, which must be a different mesh from `in` because `in` is read
// throughout.
void ClipMesh(const Mesh& in, const HalfPlane* planes, int planeCount, Mesh& out) {
    // Kept between calls: partial fills (gauges, timers) clip every frame.
    thread_local std::vector<Vertex> poly, next;
    for (size_t t = 0; t + 2 < in.indices.size(); t += 3) {
        poly.assign({in.vertices[in.indices[t]], in.vertices[in.indices[t + 1]],
                     in.vertices[in.indices[t + 2]]});
        for (int k = 0; k < planeCount && !poly.empty(); ++k) {
            const HalfPlane& h = planes[k];
            next.clear();
            for (size_t i = 0; i < poly.size(); ++i) {
                const Vertex& a = poly[i];
                const Vertex& b = poly[(i + 1) % poly.size()];
                // A point a rounding error off the line is on it: a wedge's
                // edge through a corner of the shape otherwise cuts slivers
                // with nearly equal points, and their triangles go missing.
                auto side = [&](const Vertex& v) {
                    float d = Dot2(h.normal, v.p) - h.offset;
                    return std::fabs(d) < 1e-3f ? 0.0f : d;
                };
                float da = side(a);
                float db = side(b);
                if (da <= 0) next.push_back(a);
                // Strictly opposite signs are required, so a corner lying on the line is kept once
                // by the test above and gains no duplicate. With da = -1 and db = 3 the cut lies
                // at t = 0.25.
                if ((da < 0 && db > 0) || (da > 0 && db < 0))
                    next.push_back(Lerp(a, b, da / (da - db)));
            }
            poly.swap(next);
        }
        if (poly.size() < 3) continue;
        int base = static_cast<int>(out.vertices.size());
        out.vertices.insert(out.vertices.end(), poly.begin(), poly.end());
        for (int i = 1; i + 1 < static_cast<int>(poly.size()); ++i)
            out.Triangle(base, base + i, base + i + 1);
    }
}

// Monotone chain: sorts by x then y, builds the lower chain left to right, then the upper one
// back. Popping on a zero cross product also drops duplicates and points along an edge, so
// collinear input of three or more points leaves fewer than three, which the fills reject.
void ConvexHull(const Vec2* points, size_t count, std::vector<Vec2>& h) {
    // Every shadow takes one a frame: the sorted copy keeps its capacity.
    thread_local std::vector<Vec2> p;
    p.assign(points, points + count);
    std::sort(p.begin(), p.end(),
              [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (p.size() < 3) {
        h.assign(p.begin(), p.end());
        return;
    }
    auto cross = [](Vec2 o, Vec2 a, Vec2 b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    h.resize(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    // t stops the upper chain from popping into the finished lower one, whose last point it starts
    // from.
    for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
        h[k++] = p[i - 1];
    }
    // The upper chain ends on the starting point again, so that repeat is cut off.
    h.resize(k - 1);
}

void GrowConvex(const std::vector<Vec2>& hull, float grow, std::vector<Vec2>& out) {
    size_t n = hull.size();
    out.clear();
    if (n < 3 || grow <= 0) {
        out.assign(hull.begin(), hull.end());
        return;
    }
    float s = SignedArea(hull.data(), static_cast<int>(n)) > 0 ? 1.0f : -1.0f;
    auto normal = [&](size_t i) {
        Vec2 e = hull[(i + 1) % n] - hull[i];
        return Normalized2(Vec2{e.y, -e.x} * s);
    };
    for (size_t i = 0; i < n; ++i) {
        Vec2 n0 = normal((i + n - 1) % n), n1 = normal(i);
        float a0 = std::atan2(n0.y, n0.x), a1 = std::atan2(n1.y, n1.x);
        // Sweep the short way from the incoming to the outgoing edge normal.
        float d = a1 - a0;
        while (d > kPi) d -= 2 * kPi;
        while (d < -kPi) d += 2 * kPi;
        // Arc steps span at most 15 degrees: a turn of 80 gives 6 steps and 7 points.
        int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(d) / (kPi / 12))));
        for (int k = 0; k <= steps; ++k) {
            float a = a0 + d * static_cast<float>(k) / steps;
            out.push_back(hull[i] + Vec2{std::cos(a), std::sin(a)} * grow);
        }
    }
}

void AddSoftConvex(Mesh& mesh, const std::vector<Vec2>& hull, Color color, float soft) {
    int n = static_cast<int>(hull.size());
    if (n < 3) return;
    float area = SignedArea(hull.data(), n);
    if (std::fabs(area) < 1e-4f) return;
    float s = area > 0 ? 1.0f : -1.0f;
    auto normal = [&](int i) {
        Vec2 e = hull[(i + 1) % n] - hull[i];
        return Normalized2(Vec2{e.y, -e.x} * s);
    };
    int base = static_cast<int>(mesh.vertices.size());
    for (const Vec2& p : hull) mesh.Add(p, color);
    for (int i = 1; i + 1 < n; ++i) mesh.Triangle(base, base + i, base + i + 1);
    if (soft <= 0) return;
    Color faded = color.WithAlpha(0);
    // Rim vertex indices where each corner's arc starts and ends, needed afterwards to bridge
    // neighbouring corners.
    thread_local std::vector<int> first, last;  // kept for their capacity
    first.assign(static_cast<size_t>(n), 0);
    last.assign(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
        Vec2 n0 = normal((i + n - 1) % n), n1 = normal(i);
        float a0 = std::atan2(n0.y, n0.x), a1 = std::atan2(n1.y, n1.x);
        float d = a1 - a0;
        while (d > kPi) d -= 2 * kPi;
        while (d < -kPi) d += 2 * kPi;
        int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(d) / (kPi / 10))));
        for (int k = 0; k <= steps; ++k) {
            float a = a0 + d * static_cast<float>(k) / steps;
            int v = mesh.Add(hull[i] + Vec2{std::cos(a), std::sin(a)} * soft, faded);
            if (k == 0)
                first[i] = v;
            else
                mesh.Triangle(base + i, v - 1, v);
            last[i] = v;
        }
    }
    // Corner i's arc ends and corner j's begins along the same edge normal, so the two triangles
    // form a rectangle `soft` px wide beside that edge.
    for (int i = 0; i < n; ++i) {
        int j = (i + 1) % n;
        mesh.Triangle(base + i, last[i], first[j]);
        mesh.Triangle(base + i, first[j], base + j);
    }
}

void Projector::Set(const Camera& camera, int width, int height) {
    eye_ = camera.position;
    Vec3 f = (camera.target - camera.position).Normalized();
    if (f.Length() == 0) f = {0, 0, 1};
    Vec3 r = Vec3::Cross(camera.up, f).Normalized();
    // An up vector parallel to the view direction gives no right axis; world y replaces it, or z
    // when the view is itself close to vertical.
    if (r.Length() == 0)
        r = Vec3::Cross(std::fabs(f.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{0, 0, 1}, f).Normalized();
    forward_ = f;
    right_ = r;
    // Recomputed from the other two axes, so a camera.up that is not perpendicular to the view
    // still yields an orthonormal basis.
    up_ = Vec3::Cross(f, r);
    float fov = std::clamp(camera.fovYDeg, 1.0f, 179.0f);
    Rect frame = camera.frame;
    if (!(frame.w > 0 && frame.h > 0)) frame = {0, 0, static_cast<float>(width), static_cast<float>(height)};
    // The field of view is vertical: 90 degrees over a 600 px frame gives a focal length of 300,
    // so one unit up at depth 1 lands 300 px above the centre.
    focal_ = 0.5f * frame.h / std::tan(0.5f * fov * kDeg2Rad);
    cx_ = frame.x + 0.5f * frame.w;
    cy_ = frame.y + 0.5f * frame.h;
    near_ = std::max(1e-4f, camera.nearClip);
    far_ = std::max(near_, camera.farClip);
}

Vec2 Projector::WorldToScreen(Vec3 world) const {
    Vec3 v = ToView(world);
    // Dividing by a depth at or behind the eye would blow up or mirror the point, so a far
    // off-screen position is returned instead.
    if (v.z <= 1e-6f) return {-1e6f, -1e6f};
    return ViewToScreen(v);
}

Ray Projector::ScreenPointToRay(Vec2 px) const {
    Vec3 dir =
        (right_ * ((px.x - cx_) / focal_) + up_ * ((cy_ - px.y) / focal_) + forward_).Normalized();
    float along = Vec3::Dot(dir, forward_);
    // Starts on the near plane, not at a fixed distance from the eye: with near 0.1 and along 0.5,
    // the origin lies 0.2 down the ray.
    return {eye_ + dir * (near_ / along), dir};
}

}  // namespace engine::gfx
