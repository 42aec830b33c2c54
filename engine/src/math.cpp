#include "engine/math.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace engine {

float WrapDegrees(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    // fmod can land exactly on 360 after the addition for tiny negatives.
    if (r >= 360.0f) r -= 360.0f;
    // Round away float noise such as 359.99997 for what is really 0.
    if (360.0f - r < 1e-4f) r = 0;
    if (r < 1e-4f) r = 0;
    return r;
}

Quat Quat::AngleAxis(float deg, Vec3 axis) {
    Vec3 a = axis.Normalized();
    float h = deg * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {a.x * s, a.y * s, a.z * s, std::cos(h)};
}

Quat Quat::operator*(const Quat& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

Vec3 Quat::operator*(Vec3 v) const {
    Vec3 q{x, y, z};
    Vec3 t = Vec3::Cross(q, v) * 2.0f;
    return v + t * w + Vec3::Cross(q, t);
}

Quat Quat::Euler(Vec3 deg) {
    // Z first, then X, then Y: q = qy * qx * qz.
    // A turn about Z alone is what every pose a physics step writes back
    // asks for. Turns by +0 about Y and X are exactly the identity (and so is
    // their product), so their sines and cosines are left out: the same bits
    // at a fraction of the cost. A -0 goes the long way, as it carries its
    // sign into the result.
    if (std::bit_cast<std::uint32_t>(deg.x) == 0 && std::bit_cast<std::uint32_t>(deg.y) == 0)
        return Quat{} * AngleAxis(deg.z, {0, 0, 1});
    return AngleAxis(deg.y, {0, 1, 0}) * AngleAxis(deg.x, {1, 0, 0}) * AngleAxis(deg.z, {0, 0, 1});
}

Vec3 Quat::EulerAngles() const {
    // Inverse of the Z-X-Y composition above.
    float sinx = 2.0f * (w * x - y * z);
    sinx = std::clamp(sinx, -1.0f, 1.0f);
    float ex, ey, ez;
    if (std::fabs(sinx) > 0.99999f) {
        ex = std::copysign(90.0f, sinx);
        ey = std::atan2(2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z)) * kRad2Deg;
        ey = -ey;
        ez = 0;
    } else {
        ex = std::asin(sinx) * kRad2Deg;
        ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y)) * kRad2Deg;
        ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z)) * kRad2Deg;
    }
    return {WrapDegrees(ex), WrapDegrees(ey), WrapDegrees(ez)};
}

Quat Quat::Slerp(Quat a, Quat b, float t) {
    float d = Dot(a, b);
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    if (d > 0.9995f) {
        Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
               a.w + (b.w - a.w) * t};
        float l = std::sqrt(Dot(r, r));
        return {r.x / l, r.y / l, r.z / l, r.w / l};
    }
    float th = std::acos(d);
    float s = std::sin(th);
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

}  // namespace engine
