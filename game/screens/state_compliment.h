#pragma once
/// The compliment "Compliment": a merge made a new highest number high enough.
/// It names the number, gives a few coins (more for a rewarded video) and
/// hands over to "Terminate" when the spawn range moves up. Touch on the board
/// stays off until it closes.

#include <string>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/screens/game_state.h"

namespace pellix {

class StateCompliment : public GameState {
public:
    /// The index of the new highest cube; the board sets it before opening.
    static inline int Index = 0;

    engine::ui::Text* BlockNumber = nullptr;
    engine::ui::Image* Blockbackground = nullptr;
    engine::ui::Text* ComplimentText = nullptr;
    engine::ui::Button* VideoReward = nullptr;
    /// Light rays that turn behind the cube.
    engine::ui::RectTransform* LightEffect = nullptr;

    /// The message for the number a cube shows.
    static std::string Message(const std::string& number);

    void OnEnter(bool isAnim) override;
    void OnExit(bool isAnim) override;
    void Update() override;

    void OnNoThanksClicked();
    void OnMutipleClicked();
    /// "Terminate" when the spawn range has just moved up.
    void DirectTo();

private:
    void Leave(int coins);
};

}  // namespace pellix
