#pragma once
/// Builds the screens of the game scene: the in-game HUD, the home, pause and
/// piggy bank pop-ups, a plain pop-up for every other screen name, the input
/// shield above them all and the user-interface system; wires the board's
/// hooks to them; the screen state machine, once the scene wakes, makes
/// "Game" current and opens "Home" above it. This is the code form of the screens'
/// scene data: layout, references and button bindings.

#include <functional>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/rect_transform.h"
#include "game/board/block_color.h"
#include "game/board/gpool_manager.h"
#include "game/layout/ui_widgets.h"

namespace pellix {

class CoinHolder;
class GameManager;
class GameState;
class PiggyBankButton;
class ShopHammer;
class ShopHammerColor;
class StateBoosterHammer;
class StateBoosterHammerColor;
class StateGame;
class StateHome;
class StateManager;
class StatePause;
class StatePiggyBank;
class StateShop;

class ScreensScene {
public:
    /// Builds into `world` (after the board) and returns the state machine.
    /// Nothing built here wakes before the outermost build of `world` ends.
    static StateManager* Build(engine::World& world, GameManager* board);

    /// Pool recipes of the flying pieces.
    static const ObjectTemplate* FlyingCoinTemplate();
    static const ObjectTemplate* PiggyBankCoinTemplate();
    static const ObjectTemplate* DiamondTemplate();

private:
    static StateGame* BuildGame(engine::World& world, GameManager* board);
    static StateHome* BuildHome(engine::World& world);
    static StatePause* BuildPause(engine::World& world);
    static StatePiggyBank* BuildPiggyBank(engine::World& world);
    static StateBoosterHammer* BuildBoosterHammer(engine::World& world);
    static StateBoosterHammerColor* BuildBoosterHammerColor(engine::World& world);
    static ShopHammer* BuildShopHammer(engine::World& world);
    static ShopHammerColor* BuildShopHammerColor(engine::World& world);
    static StateShop* BuildShop(engine::World& world);
    static GameState* BuildLeaderboard(engine::World& world);
    /// Continue, game over, new best, terminate, start-from, compliment and
    /// rating; their coin counters and piggy bank buttons go to the lists.
    /// What the pop-ups around a round are built into, one function each.
    struct RoundScreens {
        engine::World& world;
        std::vector<GameState*>& popups;
        std::vector<CoinHolder*>& coinHolders;
        std::vector<PiggyBankButton*>& piggyButtons;
        const std::vector<BlockColor>& colors;
    };
    static void BuildContinue(RoundScreens& r);
    static void BuildEndWithHighScore(RoundScreens& r);
    static void BuildGameOver(RoundScreens& r);
    static void BuildTerminate(RoundScreens& r);
    static void BuildStartFrom(RoundScreens& r);
    static void BuildCompliment(RoundScreens& r);
    static void BuildRating(RoundScreens& r);
    static void BuildRoundScreens(engine::World& world, std::vector<GameState*>& popups,
                                  std::vector<CoinHolder*>& coinHolders,
                                  std::vector<PiggyBankButton*>& piggyButtons);
    static void ShiftUnderNotch(GameState& screen, CoinHolder& holder);

    /// The coin counter of a screen, top right, with its shop button bound to
    /// `shop` under the handler name "OnShopClicked" (none when `shop` is empty).
    static CoinHolder* BuildCoinCounter(engine::Transform& screen,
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
    static void WireBoard(GameManager* board, StateGame* game);
    /// The banner that tells the player what happened to their saved progress;
    /// nothing when `message` is empty.
    static void BuildStoreNotice(engine::World& world, const std::string& message);
    /// Hidden until a sign-in from the leaderboard button (see SignInNotice).
    static void BuildSignInNotice(engine::World& world);
};

}  // namespace pellix
