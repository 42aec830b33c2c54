#pragma once
/// Every screen of the game scene as one row: its catalogue entry (the name
/// and the handlers its buttons bind, which the script runner checks `press`
/// lines against before anything runs) beside the function that builds it.
/// A screen's layout file holds its row; `ScreenTable` names each row once,
/// in the order the scene builds them.

#include <vector>

#include "engine/object.h"
#include "game/board/block_color.h"
#include "game/layout/screen_catalog.h"

namespace pellix {

class CoinHolder;
class GameManager;
class GameState;
class PiggyBankButton;
class StateManager;

/// What a screen's builder is handed: where to build, and the scene-wide
/// lists its coin counter and piggy bank buttons join.
struct ScreenBuild {
    engine::World& world;
    StateManager& manager;
    /// Null in a scene without a board.
    GameManager* board;
    /// The board's cube colours, for the cubes the pop-ups picture.
    const std::vector<BlockColor>& colors;
    std::vector<CoinHolder*>& coinHolders;
    std::vector<PiggyBankButton*>& piggyButtons;
};

struct ScreenRow {
    ScreenEntry entry;
    /// Builds the screen (hidden) and returns it.
    GameState* (*build)(ScreenBuild&);
};

/// Every row, in build order; the state machine lists its screens in this order too.
const std::vector<const ScreenRow*>& ScreenTable();

}  // namespace pellix
