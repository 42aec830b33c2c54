#pragma once
// Screen-space triangle meshes for the renderer: convex fans with a feathered
// rim (our anti-aliasing, since the software renderer has none), rounded
// rectangle outlines, clipping by half-planes and the camera projection. No SDL
// here, so the maths stays easy to reason about on its own.

#include <vector>

#include "engine/math.h"
#include "engine/renderer.h"

namespace engine::gfx {

struct Vertex {
    Vec2 p;
    Color c;
    Vec2 uv;
};

struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<int> indices;

    void Clear() {
        vertices.clear();
        indices.clear();
    }
    bool Empty() const { return indices.empty(); }
    int Add(Vec2 p, Color c, Vec2 uv = {}) {
        vertices.push_back({p, c, uv});
        return static_cast<int>(vertices.size()) - 1;
    }
    void Triangle(int a, int b, int c) {
        indices.push_back(a);
        indices.push_back(b);
        indices.push_back(c);
    }
    void Append(const Mesh& other);
};

/// Points p with Dot(normal, p) <= offset are kept.
struct HalfPlane {
    Vec2 normal;
    float offset = 0;
};

inline float Dot2(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}
inline Vec2 Normalized2(Vec2 v) {
    float l = v.Length();
    return l > 1e-12f ? v / l : Vec2{};
}

/// Fills a convex polygon (either winding) with per-vertex colours and, when
/// feather > 0, a rim `feather` px wide outside it fading to transparent.
void AddConvex(Mesh& mesh, const Vec2* points, const Color* colors, int count, float feather);
/// Fills a convex polygon in one colour with a soft rim `soft` px wide and
/// round joins fading to transparent (shadows, glows).
void AddSoftConvex(Mesh& mesh, const std::vector<Vec2>& hull, Color color, float soft);
/// Quads between two loops of equal length (closed): a ring.
void AddRing(Mesh& mesh, const std::vector<Vec2>& inner, const std::vector<Color>& innerColors,
             const std::vector<Vec2>& outer, const std::vector<Color>& outerColors);

/// Corner segments that keep a rounded corner of this radius smooth.
int CornerSegments(float radiusPx);
/// Clockwise (on screen) outline of `rect` grown by `grow` px (negative:
/// shrunk) with corner radius max(0, radius + grow); always 4 * (segments + 1)
/// points, so loops made with different `grow` pair up point for point. Into
/// `out` (cleared first), so a caller drawing every frame reuses its vector.
void RoundedRectLoop(Rect rect, float radius, float grow, int segments, std::vector<Vec2>& out);

/// Keeps the part of each triangle inside every plane; colours and UVs are
/// interpolated along cut edges.
void ClipMesh(const Mesh& in, const HalfPlane* planes, int planeCount, Mesh& out);

/// Convex hull, counter-clockwise in y-up terms (clockwise on screen), into
/// `out`, which keeps its capacity.
void ConvexHull(const Vec2* points, size_t count, std::vector<Vec2>& out);
/// The hull grown by `grow` px with round joins, into `out` (not `hull`),
/// which keeps its capacity.
void GrowConvex(const std::vector<Vec2>& hull, float grow, std::vector<Vec2>& out);

/// The camera as a projection onto an output of the given size.
class Projector {
public:
    void Set(const Camera& camera, int width, int height);
    /// Camera space: x right, y up, z forward (depth).
    Vec3 ToView(Vec3 world) const {
        Vec3 d = world - eye_;
        return {Vec3::Dot(d, right_), Vec3::Dot(d, up_), Vec3::Dot(d, forward_)};
    }
    /// For z > 0 only.
    Vec2 ViewToScreen(Vec3 v) const { return {cx_ + v.x * focal_ / v.z, cy_ - v.y * focal_ / v.z}; }
    Vec2 WorldToScreen(Vec3 world) const;
    Ray ScreenPointToRay(Vec2 px) const;
    /// Pixels per world unit at view depth z.
    float PixelsPerUnit(float z) const { return focal_ / z; }
    Vec3 Eye() const { return eye_; }
    float NearClip() const { return near_; }
    float FarClip() const { return far_; }

private:
    Vec3 eye_, right_{1, 0, 0}, up_{0, 1, 0}, forward_{0, 0, 1};
    float focal_ = 1, cx_ = 0, cy_ = 0, near_ = 0.1f, far_ = 200;
};

}  // namespace engine::gfx
