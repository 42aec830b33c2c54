#pragma once
/// A banner over everything at the top of the screen that tells the player
/// about their saved progress (a damaged file kept aside, progress that cannot
/// be saved this launch, changes the disk refused and then took). It follows
/// what the store has to say: each new sentence shows again. It lets touches
/// through and goes away by itself after a while of real time.

#include <string>

#include "engine/object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"

namespace pellix {

class StoreNotice : public engine::Component {
public:
    static constexpr float kSeconds = 12;
    static constexpr const char* kObjectName = "StoreNotice";

    engine::ui::Text* Message = nullptr;
    /// Drawn only while the banner shows.
    engine::ui::Canvas* Canvas = nullptr;
    float secondsLeft = 0;

    /// Shows `text` now, for `kSeconds`, and takes it as the store's latest word.
    void Show(const std::string& text);
    /// What the banner shows now; "" while hidden.
    std::string Showing() const;
    void Update() override;

private:
    std::string said_;
};

}  // namespace pellix
