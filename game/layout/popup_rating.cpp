// The rating prompt: five stars, a button to the store and one for later.

#include "engine/ui/text.h"
#include "game/layout/screen_table.h"
#include "game/layout/screens_scene.h"
#include "game/layout/ui_widgets.h"
#include "game/screens/state_rating.h"

namespace pellix {

using engine::Transform;
using engine::ui::Text;
using W = UiWidgets;

namespace {

GameState* BuildRating(ScreenBuild& b) {
    // CardPopup fills this in through its reference parameter, so nothing may be placed on the
    // card before that call.
    Transform* c = nullptr;
    auto* s = ScreensScene::CardPopup<StateRating>(b.world, "Rating", {860, 960}, "RATE US",
                                                   W::kPink, c);
    W::Label(*c, "Line1", "Enjoying Pellix 3D?", W::kCentre, {0, 300}, {760, 70}, 54, W::kInk);
    for (int i = 0; i < 5; ++i) {
        // The five stars stand 140 apart at -280, -140, 0, 140 and 280, symmetric about the card's
        // centre; the middle one is raised by 14, from 150 to 164.
        float x = -280.0f + 140.0f * static_cast<float>(i);
        Text* star = W::Label(*c, "Star", "\u2605", W::kCentre, {x, 150 + (i == 2 ? 14.0f : 0.0f)},
                              {130, 130}, 120, W::kGold);
        star->outlineColor = W::kGoldDeep;
        star->outlineWidth = 4;
        // Keeps every star at the full type size of 120, whatever the fitting to its box would
        // choose.
        star->shrinkToFit = false;
    }
    W::Label(*c, "Line2", "A few stars on the store help us a lot.", W::kCentre, {0, 10},
             {760, 50}, 34, W::kInkSoft);
    W::TextButton(*c, "RateButton", W::kCentre, {0, -150}, {600, 150}, W::kGreen,
                  "\u2605  RATE NOW", 60, "OnRateClicked", [s] { s->OnRateClicked(); });
    ScreensScene::QuietButton(*c, {0, -340}, "LATER", "OnLaterClicked",
                              [s] { s->OnLaterClicked(); });
    return s;
}

}  // namespace

const ScreenRow& RatingRow() {
    // These names must match the handler strings given to the two buttons above, and the flag
    // sends the screen to the state machine's pop-up list.
    static const ScreenRow row{{"Rating", true, {"OnRateClicked", "OnLaterClicked"}}, &BuildRating};
    return row;
}

}  // namespace pellix
