/*
 * Keeps the span of indexes for new cubes and the highest index at which it next moves up.
 */
#include "game/board/block_index_controller.h"

#include "engine/random.h"
#include "game/board/constant.h"
#include "game/board/game_manager.h"

namespace pellix {

void BlockIndexController::Init() {
    indexToRemoveSmallBlock = Constant::INDEX_TO_REMOVE_SMALLEST_NUM;
    botLimit = Constant::DEFAULT_BOT_LIMIT;
    topLimit = Constant::DEFAULT_TOP_LIMIT;
}

int BlockIndexController::ValidIndex() const {
    float r = engine::Random::value();
    if (r > 0.78f) return botLimit;
    if (r > 0.59f) return botLimit + 1;
    if (r > 0.42f) return botLimit + 2;
    if (r > 0.27f) return botLimit + 3;
    if (r > 0.13f) return botLimit + 4;
    // The largest result, botLimit + 5, stays one below topLimit.
    return botLimit + 5;
}

bool BlockIndexController::OnHighestIndexChange() {
    return OnHighestIndexChange(GameManager::instance()->HighestIndex());
}

bool BlockIndexController::OnHighestIndexChange(int h) {
    if (h < indexToRemoveSmallBlock) return false;
    // The threshold moves just past h, so one highest index raises the range once: 13 gives limits
    // 1 and 7 and threshold 14.
    indexToRemoveSmallBlock = h + 1;
    botLimit = h - 12;
    topLimit = h - 6;
    return true;
}

}  // namespace pellix
