#pragma once

namespace pellix {

struct Constant {
    /// When a game's highest index reaches this, the spawn range moves up.
    static constexpr int INDEX_TO_REMOVE_SMALLEST_NUM = 13;
    static constexpr int DEFAULT_BOT_LIMIT = 0;
    static constexpr int DEFAULT_TOP_LIMIT = 6;
};

}  // namespace pellix
