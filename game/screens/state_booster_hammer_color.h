#pragma once
/// The colour hammer pop-up "BoosterHammerColor". Until the booster itself is
/// built it shows the cube it would remove and closes; whoever opens it sets
/// `TerminatedIndex` first.

#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/screens/placeholder_popup.h"

namespace pellix {

class StateBoosterHammerColor : public PlaceholderPopup {
public:
    /// The cube index to remove; set before the pop-up opens.
    static inline int TerminatedIndex = 0;

    engine::ui::Graphic* BackgroundTerminatedBlock = nullptr;
    engine::ui::Text* TextTerminatedBlock = nullptr;

    void OnEnter(bool isAnim) override;
};

}  // namespace pellix
