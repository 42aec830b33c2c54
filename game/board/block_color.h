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
/// The `Text` colour of index i, wrapping like ColorForIndex; white for an empty table.
engine::Color TextColorForIndex(const std::vector<BlockColor>& table, int index);

/// WCAG contrast ratio of two opaque colours (1 to 21).
float ContrastRatio(engine::Color a, engine::Color b);
/// Distance of two colours in CIE L*a*b* (1976): about 2 is the smallest a
/// trained eye sees, neighbours told apart at a glance are tens apart.
float ColorDistance(engine::Color a, engine::Color b);

}  // namespace pellix
