#pragma once

#include "game/core/scene_singleton.h"

namespace pellix {

/// The range of indexes a new waiting cube may get. It moves up when a game's
/// highest index reaches the threshold.
class BlockIndexController : public SceneSingleton<BlockIndexController> {
public:
    static const char* TypeName() { return "BlockIndexController"; }

    int BotLimit() const { return botLimit; }
    int TopLimit() const { return topLimit; }
    int IndexToRemoveSmallBlock() const { return indexToRemoveSmallBlock; }

    void Init();
    /// A random spawn index: botLimit + 0..5 with shares 22, 19, 17, 15, 14, 13 %.
    int ValidIndex() const;
    /// Reads the board's highest index; raises the range when it reached the
    /// threshold and says whether it did.
    bool OnHighestIndexChange();
    /// The same rule for a given highest index (the board passes its own).
    bool OnHighestIndexChange(int highest);

private:
    int botLimit = 0;
    int topLimit = 6;
    int indexToRemoveSmallBlock = 13;
};

}  // namespace pellix
