#pragma once
/// Builds the advertising part of the game scene: the ads facade with its
/// settings, the foreground callback, the main-thread dispatcher, the loading
/// overlay, and the full-screen advert and banner strip of the local ad
/// network. Built before the board, whose start-up initialises the facade.

#include "engine/object.h"

namespace pellix {

class AdsScene {
public:
    static void Build(engine::World& world);

    /// Canvas orders: above the screens' input shield, the advert on top.
    static constexpr int kBannerOrder = 1000100;
    static constexpr int kLoadingOrder = 1000200;
    static constexpr int kAdvertOrder = 1000300;
};

}  // namespace pellix
