#pragma once

#include <vector>

#include "engine/math.h"

namespace pellix {

/// Colours of one cube number: `Block` for the cube, `Text` for its digits.
struct BlockColor {
    engine::Color Block;
    engine::Color Text;
};

/// The `Block` colour of index i, wrapping past the end of the table.
/// The table must not be empty (a scene error); an empty one gives white.
engine::Color ColorForIndex(const std::vector<BlockColor>& table, int index);

}  // namespace pellix
