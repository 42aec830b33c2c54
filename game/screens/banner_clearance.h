#pragma once
/// Keeps every screen's content clear of a banner on the phone's screen. Each
/// screen lays its content in a frame that fills it; while a banner shows
/// (the services door says whether one does, at which edge and how tall it
/// is), the frame's edge on the banner's side moves in by the banner's height,
/// so that everything anchored to that edge (the boosters, a pop-up's bottom
/// bar, the piggy offer) and every backdrop stop short of the strip.
///
/// Lives with the screens; main thread only.

#include <vector>

#include "engine/object.h"
#include "engine/ui/rect_transform.h"

namespace pellix {

class GameState;

class BannerClearance : public engine::Component {
public:
    /// Name of the frame each adopted screen holds its content in.
    static constexpr const char* kFrameName = "BannerClear";

    /// Moves the screen's content into a frame that fills it (once; a screen
    /// already adopted is left as it is) and gives it the current clearance.
    void Adopt(GameState& screen);
    /// Asks the services door and moves the frames' edges when that changed.
    void Refresh();
    /// Layout px kept free at the bottom and at the top now.
    float Bottom() const { return bottom_; }
    float Top() const { return top_; }

    void Update() override { Refresh(); }

private:
    void Apply(engine::ui::RectTransform& frame) const;
    std::vector<engine::ui::RectTransform*> frames_;
    float bottom_ = 0, top_ = 0;
};

}  // namespace pellix
