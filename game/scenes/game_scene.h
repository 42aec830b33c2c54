#pragma once
/// Builds the game scene: the pit, the board controller with its tuning and
/// templates, the aim guide and then the screens (see `ScreensScene`), whose
/// HUD holds the drop-timer gauge and the play area that hands touches to the
/// board. This is the code form of what an editor would keep as scene data.

#include <vector>

#include "engine/object.h"
#include "engine/renderer.h"
#include "game/board/block_color.h"
#include "game/board/board_look.h"
#include "game/board/gpool_manager.h"

namespace pellix {

class GameManager;

struct PitLayout {
    /// Inner half width of the pit; five cubes fit side by side.
    float innerHalfWidth = 2.6f;
    float floorTop = 0.0f;
    float wallHeight = 10.5f;
    /// Where the waiting cube sits: the centre of the danger box. At 9.2 a
    /// pile of eight rows reaches the box.
    float spawnY = 9.2f;
};

class GameScene {
public:
    /// Builds into the current world and returns the board.
    static GameManager* Build(engine::World& world, const PitLayout& pit = {});
    /// The board's camera on the current screen (`engine::Screen`).
    static engine::Camera MainCamera() { return BoardLook::MainCamera(); }
    static std::vector<BlockColor> DefaultColors() { return BoardLook::DefaultColors(); }
    static const ObjectTemplate* BlockTemplate();
    static const ObjectTemplate* ExplosionTemplate();
    static const ObjectTemplate* CelebrationTemplate();

    /// The pit's back, a little behind the cubes, and how dark the shadows
    /// they cast on it and on the floor are.
    static constexpr float kPitBackZ = 0.75f;
    static constexpr float kBackShadow = 0.32f;
    static constexpr float kFloorShadow = 0.55f;

    static constexpr int kBlockLayer = BoardLook::kBlockLayer;
    static constexpr int kWallLayer = 9;
};

}  // namespace pellix
