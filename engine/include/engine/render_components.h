#pragma once
/// Components that draw in the world: shaded cubes, flat sprites and simple
/// particle bursts. Each draws itself from its object's world transform.

#include <string>
#include <vector>

#include "engine/clock.h"
#include "engine/object.h"
#include "engine/renderer.h"

namespace engine {

class CubeRenderer : public Component {
public:
    /// The material's main colour.
    Color color{1, 1, 1, 1};
    /// Edge lengths before the object's scale.
    Vec3 size{1, 1, 1};
    std::string label;
    Color labelColor{1, 1, 1, 1};
    float labelAlpha = 1;
    float alpha = 1;
    bool metallic = false;
    bool outlineEnabled = false;
    float outlineWidth = 0;
    Color outlineColor{1, 1, 1, 1};
    int layer = 0;

    void Render3D(Renderer& renderer) override;
};

class SpriteRenderer : public Component {
public:
    Color color{1, 1, 1, 1};
    Vec2 size{1, 1};
    float cornerRadius = 0;
    Color gradientTop{0, 0, 0, 0};
    int layer = 0;

    void Render3D(Renderer& renderer) override;
};

/// A one-shot burst: `burstCount` particles leave the object's position at
/// Play, fly under gravity and fade out over their lifetime. Alive until the
/// last particle is gone.
class ParticleSystem : public Component {
public:
    int burstCount = 24;
    float speedMin = 2, speedMax = 6;
    float lifetimeMin = 0.4f, lifetimeMax = 0.8f;
    float sizeMin = 0.12f, sizeMax = 0.3f;
    float gravity = -9.0f;
    Color startColor{1, 1, 1, 1};
    /// Extra colours picked at random per particle (confetti); empty: startColor.
    std::vector<Color> palette;
    bool squares = true;
    /// Explosions run on real time so they finish while a pop-up freezes play.
    Clock clock = Clock::Real;
    bool playOnEnable = false;
    int layer = 1;

    void Play();
    void Stop() { particles_.clear(); emitting_ = false; }
    /// Particles left, or still emitting.
    bool IsAlive() const { return emitting_ || !particles_.empty(); }
    int ParticleCount() const { return static_cast<int>(particles_.size()); }

    void OnEnable() override;
    void Update() override;
    void Render3D(Renderer& renderer) override;

private:
    struct Particle {
        Vec3 pos, vel;
        float age, life, size, spin, spinSpeed;
        Color color;
    };
    std::vector<Particle> particles_;
    bool emitting_ = false;
};

}  // namespace engine
