#pragma once
/// Builds the advertising part of the game scene: the ads facade with its
/// settings, the foreground callback, the main-thread dispatcher and the
/// loading overlay; and, through the services, whatever the ads SDK shows over
/// the game (the local network's advert and banner strip). Built before the
/// board, whose start-up initialises the facade.

#include "engine/object.h"

namespace pellix {

class AdsScene {
public:
    static void Build(engine::World& world);

    /// Above the screens' input shield and an SDK's banner, under its
    /// full-screen advert (`platform::AdvertScreen`'s orders).
    static constexpr int kLoadingOrder = 1000200;
};

}  // namespace pellix
