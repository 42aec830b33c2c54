/*
 * Turns component state into draw requests for a Renderer: cubes and sprites copy their transform
 * and look into a draw struct, while particles are simulated here first. Play fills the particle
 * list, Update ages and moves it, and Render3D derives size and fade from age.
 */
#include "engine/render_components.h"

#include <algorithm>

#include <cstdint>
#include "engine/random.h"
#include "engine/time.h"

namespace engine {

namespace {
// Effects draw from the effect stream: how many explosions a game shows must
// not change the numbers it deals.
float EffectRandom01() { return EffectRandom::value(); }
float EffectRange(float lo, float hi) { return EffectRandom::Range(lo, hi); }
}  // namespace

void CubeRenderer::Render3D(Renderer& renderer) {
    CubeDraw d;
    Transform& t = transform();
    d.position = t.position();
    d.rotation = t.rotation();
    d.size = size.Scaled(t.lossyScale());
    // Only x and y are tested, so a cube flat in z is still drawn, while a negative scaled width
    // or height drops it.
    if (d.size.x <= 0.001f || d.size.y <= 0.001f) return;
    d.color = color;
    d.label = label;
    d.labelColor = labelColor;
    d.labelAlpha = labelAlpha;
    d.alpha = alpha;
    d.metallic = metallic;
    d.outlineWidth = outlineEnabled ? outlineWidth : 0;
    d.outlineColor = outlineColor;
    d.layer = layer;
    renderer.DrawCube(d);
}

void SpriteRenderer::Render3D(Renderer& renderer) {
    if (color.a <= 0.001f) return;
    QuadDraw q;
    Transform& t = transform();
    q.center = t.position();
    q.rotation = t.rotation();
    Vec3 s = t.lossyScale();
    q.size = {size.x * s.x, size.y * s.y};
    if (q.size.x <= 0.001f || q.size.y <= 0.001f) return;
    q.color = color;
    q.cornerRadius = cornerRadius;
    q.gradientTop = gradientTop;
    q.layer = layer;
    renderer.DrawQuad(q);
}

void ParticleSystem::OnEnable() {
    if (playOnEnable) Play();
}

// Restarts the burst, dropping particles still alive. The origin is read once, so moving the
// transform later leaves flying particles alone. A negative burstCount yields an empty list.
void ParticleSystem::Play() {
    particles_.clear();
    // The whole burst at once: a pooled system plays again in the room it has.
    particles_.reserve(static_cast<size_t>(std::max(0, burstCount)));
    Vec3 origin = transform().position();
    for (int i = 0; i < burstCount; ++i) {
        float a = EffectRange(0.0f, 2 * kPi);
        float speed = EffectRange(speedMin, speedMax);
        Particle p;
        p.pos = origin;
        p.vel = {std::cos(a) * speed, std::sin(a) * speed, EffectRange(-1.0f, 1.0f)};
        p.age = 0;
        p.life = EffectRange(lifetimeMin, lifetimeMax);
        p.size = EffectRange(sizeMin, sizeMax);
        p.spin = EffectRange(0.0f, 360.0f);
        p.spinSpeed = EffectRange(-360.0f, 360.0f);
        if (palette.empty()) {
            p.color = startColor;
        } else {
            auto pick = static_cast<size_t>(EffectRandom01() * static_cast<float>(palette.size()));
            // EffectRandom01 can return exactly 1, which would index one past the end; the clamp
            // maps it to the last colour.
            p.color = palette[std::min(pick, palette.size() - 1)];
        }
        particles_.push_back(p);
    }
    emitting_ = false;
}

void ParticleSystem::Update() {
    float dt = clock == Clock::Game ? Time::deltaTime() : Time::unscaledDeltaTime();
    for (Particle& p : particles_) {
        p.age += dt;
        p.vel.y += gravity * dt;
        p.pos += p.vel * dt;
        p.spin += p.spinSpeed * dt;
    }
    // Survivors have an age below their life, which keeps k above zero in Render3D.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
}

void ParticleSystem::Render3D(Renderer& renderer) {
    for (const Particle& p : particles_) {
        float k = 1 - p.age / p.life;
        ParticleDraw d;
        d.position = p.pos;
        // With life 2 and age 1.5, k is 0.25: size falls to 0.55 of its start and alpha to 0.375.
        // Alpha stays full until k drops under two thirds.
        d.size = p.size * (0.4f + 0.6f * k);
        d.color = p.color.WithAlpha(p.color.a * std::clamp(k * 1.5f, 0.0f, 1.0f));
        d.square = squares;
        d.rotationDeg = p.spin;
        d.layer = layer;
        renderer.DrawParticle(d);
    }
}

}  // namespace engine
