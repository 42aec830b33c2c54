#pragma once

#include "engine/object.h"
#include "engine/render_components.h"

namespace pellix {

/// Gives its effect object back to the pool once its particles are gone.
class ParticleDespawner : public engine::Component {
public:
    engine::ParticleSystem* ps = nullptr;
    void Update() override;
};

}  // namespace pellix
