#pragma once
/// How the board is seen: the camera over the pit, the layer its cubes are
/// on, and the cubes' colours by number. The game scene builds the board so,
/// and the screens that point at cubes or picture them use the same.

#include <vector>

#include "engine/renderer.h"
#include "game/board/block_color.h"

namespace pellix {

struct BoardLook {
    static constexpr int kBlockLayer = 8;
    static engine::Camera MainCamera();
    static std::vector<BlockColor> DefaultColors();
};

}  // namespace pellix
