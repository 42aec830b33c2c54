/*
 * Polls its particle system and despawns its own object once that ends.
 */
#include "game/board/particle_despawner.h"

#include "game/board/gpool_manager.h"

namespace pellix {

void ParticleDespawner::Update() {
    if (ps && !ps->IsAlive()) GPoolManager::instance()->Despawn(&gameObject());
}

}  // namespace pellix
