#include "game/board/block_color.h"

namespace pellix {

engine::Color ColorForIndex(const std::vector<BlockColor>& table, int index) {
    if (table.empty()) return {1, 1, 1, 1};
    int n = static_cast<int>(table.size());
    int i = index % n;
    if (i < 0) i += n;
    return table[static_cast<size_t>(i)].Block;
}

}  // namespace pellix
