#pragma once
/// Builds the screens of the game scene: every row of `ScreenTable` (the
/// in-game HUD and the pop-ups), the input shield above them all, the notices
/// and the user-interface system; the screen state machine, once the scene
/// wakes, makes "Game" current and opens "Home" above it. This is the code
/// form of the screens' scene data: layout, references and button bindings.
/// The pieces several screens share are here too.

#include <functional>
#include <string>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/rect_transform.h"
#include "game/board/gpool_manager.h"
#include "game/layout/screen_table.h"
#include "game/layout/ui_widgets.h"
#include "game/screens/game_state.h"

namespace pellix {

class CoinHolder;
class GameManager;
class PiggyBankButton;
class StateManager;

class ScreensScene {
public:
    /// Builds into `world` (after the board) and returns the state machine.
    /// Nothing built here wakes before the outermost build of `world` ends.
    static StateManager* Build(engine::World& world, GameManager* board);

    /// Pool recipes of the flying pieces.
    static const ObjectTemplate* FlyingCoinTemplate();
    static const ObjectTemplate* PiggyBankCoinTemplate();
    static const ObjectTemplate* DiamondTemplate();

    // ---- What screens share ------------------------------------------------------
    /// A pop-up of type `T` on its own hidden canvas: the dimming backdrop and
    /// a card with a title ribbon, which is the panel that slides in; `card`
    /// receives the card.
    template <class T>
    static T* CardPopup(engine::World& world, const std::string& name, engine::Vec2 cardSize,
                        const std::string& title, const UiWidgets::Style& ribbon,
                        engine::Transform*& card) {
        engine::GameObject* root = UiWidgets::Screen(world, name);
        auto* popup = root->AddComponent<T>();
        PlaceCard(*popup, cardSize, title, ribbon, card);
        return popup;
    }
    /// The red cross in a card's top right corner, bound to `handler`.
    static UiWidgets::ButtonParts CloseCross(engine::Transform& card, const std::string& handler,
                                             std::function<void()> onClick);
    /// The pale button under a pop-up's offer that turns it down.
    static UiWidgets::ButtonParts QuietButton(engine::Transform& card, engine::Vec2 pos,
                                              const std::string& text, const std::string& handler,
                                              std::function<void()> onClick);
    /// The coin counter of a screen, top right, with its shop button bound to
    /// `shop` under the handler name "OnShopClicked" (none when `shop` is empty).
    static CoinHolder* BuildCoinCounter(engine::Transform& screen,
                                        std::function<void()> shop);
    /// `BuildCoinCounter` on `screen`, kept clear of a notch level with the
    /// HUD's counter, and listed with the scene's counters.
    static CoinHolder* CornerCoinCounter(ScreenBuild& b, GameState& screen,
                                         std::function<void()> shop);
    /// The rectangle that places a counter built by BuildCoinCounter.
    static engine::ui::RectTransform* CoinCounterRect(CoinHolder& holder);
    /// A piggy bank button; `icon` and `slot` receive the piggy and its coin slot.
    static PiggyBankButton* BuildPiggyButton(engine::Transform& parent, engine::Vec2 anchor,
                                             engine::Vec2 pos, engine::Vec2 size,
                                             const UiWidgets::Style& style, float radius,
                                             float iconSize, float textSize,
                                             const std::string& handler,
                                             std::function<void()> onClick,
                                             engine::ui::RectTransform** icon,
                                             engine::ui::RectTransform** slot);

private:
    static void PlaceCard(GameState& popup, engine::Vec2 cardSize, const std::string& title,
                          const UiWidgets::Style& ribbon, engine::Transform*& card);
    /// The banner that tells the player what happened to their saved progress;
    /// nothing when `message` is empty.
    static void BuildStoreNotice(engine::World& world, const std::string& message);
    /// Hidden until a sign-in from the leaderboard button (see SignInNotice).
    static void BuildSignInNotice(engine::World& world);
};

}  // namespace pellix
