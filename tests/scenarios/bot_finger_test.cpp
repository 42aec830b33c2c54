// The bot answers pop-ups only with taps a finger could make: a button faded
// to nothing or pushed off the screen is left alone, as a player would have
// to leave it.

#include "board_fixture.h"

#include <functional>

#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/screens/finger.h"
#include "game/screens/state_manager.h"
#include "tools/aim_policy.h"

using namespace pellix;
using pellix::testing::GameTest;

using BotFingerTest = GameTest;

TEST_F(BotFingerTest, TheBotTapsOnlyWhatAFingerReaches) {
    struct Case {
        const char* what;
        std::function<void(engine::ui::Button&)> spoil;
        bool taps;
    };
    const Case cases[] = {
        {"as built", [](engine::ui::Button&) {}, true},
        {"faded to nothing",
         [](engine::ui::Button& b) { b.gameObject().AddComponent<engine::ui::CanvasGroup>()->alpha = 0; }, false},
        {"off the screen",
         [](engine::ui::Button& b) {
             b.gameObject().GetComponent<engine::ui::RectTransform>()->anchoredPosition.x += 2000;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Boot();
        Seconds(0.5f);
        ButtonReach play = FindForFinger("Home", "OnPlayClick");
        ASSERT_NE(play.button, nullptr);
        c.spoil(*play.button);
        std::string pressed;
        EXPECT_EQ(AnswerPrompts(*gm, &pressed), c.taps) << pressed;
        Seconds(0.6f);
        EXPECT_EQ(StateManager::instance()->ShowingPopupNames().empty(), c.taps);
    }
}
