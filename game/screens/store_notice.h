#pragma once
/// A banner over everything at the top of the screen that tells the player
/// about their saved progress (a damaged file kept aside, or progress that
/// cannot be saved this launch). It lets touches through and goes away by
/// itself after a while of real time.

#include <string>

#include "engine/object.h"
#include "engine/ui/text.h"

namespace pellix {

class StoreNotice : public engine::Component {
public:
    static constexpr float kSeconds = 12;
    static constexpr const char* kObjectName = "StoreNotice";

    engine::ui::Text* Message = nullptr;
    float secondsLeft = kSeconds;

    void Update() override;
};

}  // namespace pellix
