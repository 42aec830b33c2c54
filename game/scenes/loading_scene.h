#pragma once
/// Builds the loading scene: the game's logo over the night-blue backdrop, a
/// progress bar, the remote configuration (which starts its fetch) and the
/// `SceneLoader` that lets the game scene in.

#include "engine/object.h"

namespace pellix {

class SceneLoader;

class LoadingScene {
public:
    static constexpr int kBuildIndex = 0;
    static SceneLoader* Build(engine::World& world);
};

}  // namespace pellix
