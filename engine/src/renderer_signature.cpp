// Frame signatures: what a probed frame would draw, folded into two hashes.
// Every input that reaches a pixel goes in, so equal signatures mean equal
// frames; a stray difference only costs a redraw.

#include <algorithm>
#include <cstring>

#include "renderer_internal.h"

namespace engine {

namespace gfx {

void Signature::Bytes(const void* data, size_t size) {
    // FNV-1a, 64 bits.
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        value ^= p[i];
        value *= 0x100000001b3ULL;
    }
}

void Signature::Add(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    Bytes(&bits, sizeof bits);
}

void Signature::Add(int v) { Bytes(&v, sizeof v); }

void Signature::Add(std::string_view text) {
    Add(static_cast<int>(text.size()));
    Bytes(text.data(), text.size());
}

void Signature::Add(Vec2 v) {
    Add(v.x);
    Add(v.y);
}

void Signature::Add(Vec3 v) {
    Add(v.x);
    Add(v.y);
    Add(v.z);
}

void Signature::Add(Quat q) {
    Add(q.x);
    Add(q.y);
    Add(q.z);
    Add(q.w);
}

void Signature::Add(Color c) {
    Add(c.r);
    Add(c.g);
    Add(c.b);
    Add(c.a);
}

void Signature::Add(Rect r) {
    Add(r.x);
    Add(r.y);
    Add(r.w);
    Add(r.h);
}

void Signature::Add(const Camera& c) {
    Add(c.position);
    Add(c.target);
    Add(c.up);
    Add(c.fovYDeg);
    Add(c.frame);
    Add(c.nearClip);
    Add(c.farClip);
}

void Signature::Add(const CubeDraw& c) {
    Add(0x43);
    Add(c.position);
    Add(c.rotation);
    Add(c.size);
    Add(c.color);
    Add(c.label);
    Add(c.labelColor);
    Add(c.labelAlpha);
    Add(c.alpha);
    Add(c.outlineWidth);
    Add(c.outlineColor);
    Add(c.metallic ? 1 : 0);
    Add(c.layer);
}

void Signature::Add(const QuadDraw& q) {
    Add(0x51);
    Add(q.center);
    Add(q.size);
    Add(q.rotation);
    Add(q.color);
    Add(q.cornerRadius);
    Add(q.gradientTop);
    Add(q.layer);
}

void Signature::Add(const ParticleDraw& p) {
    Add(0x50);
    Add(p.position);
    Add(p.size);
    Add(p.color);
    Add(p.square ? 1 : 0);
    Add(p.rotationDeg);
    Add(p.layer);
}

void Signature::Add(const UiRectDraw& r) {
    Add(0x52);
    Add(r.rect);
    Add(r.color);
    Add(r.radius);
    Add(static_cast<int>(r.fill));
    Add(r.fillAmount);
    Add(r.fillOrigin);
    Add(r.fillTurn);
    Add(r.borderColor);
    Add(r.borderWidth);
    Add(r.shadow);
    Add(r.gradientBottom);
}

void Signature::Add(const UiTextDraw& t) {
    Add(0x54);
    Add(t.text);
    Add(t.rect);
    Add(t.color);
    Add(t.fontPx);
    Add(t.tagScale);
    Add(static_cast<int>(t.align));
    Add(t.bold ? 1 : 0);
    Add(t.outlineColor);
    Add(t.outlinePx);
    Add(t.shadowColor);
    Add(t.shadowPx);
}

}  // namespace gfx

void Renderer::Impl::Probe3D() {
    // The 3-D pass depends on the camera and the shadow settings as they are
    // when it is flushed, and on its items only through their sorted order,
    // which follows from the items themselves.
    if (cubes.empty() && quads.empty() && particles.empty()) return;
    gfx::Signature& s = probeBase;
    s.Add(0x33);
    s.Add(static_cast<int>(probeFrame.ui.size()));  // what UI it lies over
    s.Add(camera);
    s.Add(shadowGroundY);
    s.Add(shadowOpacity);
    s.Add(wallShadowZ);
    s.Add(wallShadowOpacity);
    for (const CubeDraw& c : cubes) s.Add(c);
    for (const QuadDraw& q : quads) (q.ambient ? probeAmbient : s).Add(q);
    for (const ParticleDraw& p : particles) s.Add(p);
    cubes.clear();
    quads.clear();
    particles.clear();
}

const Rect& Renderer::Impl::CachedBounds(uint64_t hash, const UiRectDraw* rect,
                                         const UiTextDraw* str) {
    // One slot for each hash's low bits, the last one there kept: items that
    // change every frame (a growing label) come and go without allocating,
    // and a long game's many different numbers stay within the table.
    if (boundsCache.empty()) boundsCache.resize(kBoundsSlots);
    BoundsSlot& slot = boundsCache[hash & (kBoundsSlots - 1)];
    if (!slot.used || slot.hash != hash) slot = {hash, rect ? UiBounds(*rect) : UiBounds(*str), true};
    return slot.bounds;
}

void Renderer::Impl::ProbeUi(uint64_t hash, const UiRectDraw* rect, const UiTextDraw* str) {
    probeFrame.ui.push_back({hash, CachedBounds(hash, rect, str), rect ? rect->ambient : str->ambient});
}

bool Renderer::Impl::OutsideRegion(const UiRectDraw* rect, const UiTextDraw* str) {
    if (!partial || !frameOpen) return false;
    gfx::Signature s;
    if (rect)
        s.Add(*rect);
    else
        s.Add(*str);
    const Rect& b = CachedBounds(s.value, rect, str);
    const SDL_Rect& c = partialRect;
    return b.x + b.w < c.x || b.y + b.h < c.y || b.x > c.x + c.w || b.y > c.y + c.h;
}

namespace {

Rect Grown(Rect r, float left, float top, float right, float bottom) {
    return {r.x - left, r.y - top, r.w + left + right, r.h + top + bottom};
}

}  // namespace

Rect Renderer::Impl::UiBounds(const UiRectDraw& r) const {
    // The shadow reaches 0.8 of its spread around a copy 0.15 of it lower;
    // every edge has a rim of a pixel; a border lies inside the rect.
    float s = std::max(0.0f, r.shadow);
    float pad = 0.8f * s + 3;
    return Grown(r.rect, pad, pad, pad, pad + 0.15f * s);
}

Rect Renderer::Impl::UiBounds(const UiTextDraw& t) const {
    // Lines are centred vertically and aligned across the rect as DrawUiText
    // lays them out; glyph images carry the outline on every side, and the
    // shadow falls down and a little right. The margin covers glyphs that
    // reach past their advance and the rounding to whole pixels.
    Vec2 size = MeasureText(t.text, t.fontPx, t.bold, t.tagScale);
    float x = t.rect.x;
    if (t.align == TextAlign::Center) x += (t.rect.w - size.x) * 0.5f;
    if (t.align == TextAlign::Right) x += t.rect.w - size.x;
    float y = t.rect.y + (t.rect.h - size.y) * 0.5f;
    float outline = std::max(0.0f, t.outlinePx), shadow = std::max(0.0f, t.shadowPx);
    float pad = outline + 0.25f * std::max(t.fontPx, size.y) + 3;
    return Grown({x, y, size.x, size.y}, pad, pad, pad + 0.25f * shadow, pad + shadow);
}

}  // namespace engine
