#include "game/screens/banner_clearance.h"

#include <algorithm>

#include "game/core/services.h"
#include "game/screens/game_state.h"

namespace pellix {

void BannerClearance::Adopt(GameState& screen) {
    engine::Transform& root = screen.transform();
    for (engine::Transform* child : root.children())
        if (child->gameObject().name() == kFrameName) return;
    // The children move as they are: the frame fills the screen until a
    // banner shows, so each keeps its place. What is laid out with the board
    // stays with the board, which a banner does not move.
    std::vector<engine::Transform*> content;
    for (engine::Transform* child : root.children()) {
        auto* rt = child->gameObject().GetComponent<engine::ui::RectTransform>();
        if (!rt || !rt->onReferenceFrame) content.push_back(child);
    }
    engine::GameObject* frame = screen.gameObject().world().CreateObject(kFrameName, &root);
    auto* rt = frame->AddComponent<engine::ui::RectTransform>();
    for (engine::Transform* child : content) child->SetParent(&frame->transform(), false);
    frames_.push_back(rt);
    Apply(*rt);
}

void BannerClearance::Refresh() {
    Services::BannerSpace b = Services::Get().Banner();
    const float height = b.showing ? std::max(0.0f, b.height) : 0.0f;
    const float bottom = b.atTop ? 0 : height, top = b.atTop ? height : 0;
    if (bottom == bottom_ && top == top_) return;
    bottom_ = bottom;
    top_ = top;
    for (engine::ui::RectTransform* f : frames_) Apply(*f);
}

void BannerClearance::Apply(engine::ui::RectTransform& frame) const { frame.Stretch(0, top_, 0, bottom_); }

}  // namespace pellix
