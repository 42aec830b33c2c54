/*
 * Puts together the loading screen in a single pass: the UI and remote configuration objects, then
 * the backdrop, the logo and the progress bar, and last the `SceneLoader`. The loader is handed
 * the bar's fill and the percentage label, which is how progress reaches the screen, and is
 * returned to the caller.
 */
#include "game/scenes/loading_scene.h"

#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "game/board/block_color.h"
#include "game/scenes/game_scene.h"
#include "game/layout/ui_widgets.h"
#include "game/services/firebase_remote_config_mgr.h"
#include "game/services/scene_loader.h"

namespace pellix {

using engine::Color;
using W = UiWidgets;

SceneLoader* LoadingScene::Build(engine::World& world) {
    world.CreateObject("EventSystem")->AddComponent<engine::ui::UiSystem>();
    world.CreateObject("FirebaseRemoteConfigMgr")->AddComponent<FirebaseRemoteConfigMgr>();

    engine::GameObject* root = W::Screen(world, "Loading");
    // The canvas is used without a null test, so `W::Screen` must have put one on the root.
    root->GetComponent<engine::ui::Canvas>()->SetEnabled(true);
    engine::Transform& t = root->transform();
    engine::ui::Image* back = W::Box(t, "Background", W::kCentre, {0, 0}, {0, 0}, Color::Hex(0x2b3a67));
    // The box is created with a zero size and relies on this call for its extent.
    back->rectTransform()->Stretch();
    back->gradientBottom = Color::Hex(0x131a33);

    // The logo: a little pile of merging cubes over the name.
    const std::vector<BlockColor> colors = GameScene::DefaultColors();
    struct Tile {
        float x, y, s;
        int index;
    };
    // Three cubes, then two shifted by half a cube, then a larger one on top. Spacing equals the
    // cube size of 150, so neighbours touch; for the top one, 480 + 75 and 640 - 85 both give 555.
    const Tile tiles[] = {{-150, 330, 150, 0}, {0, 330, 150, 1}, {150, 330, 150, 2}, {-75, 480, 150, 3},
                          {75, 480, 150, 4},   {0, 640, 170, 10}};
    for (const Tile& tile : tiles) {
        // The face shows a power of two: index 0 gives 2, index 4 gives 32 and index 10 gives
        // 2048.
        const std::string number = std::to_string(1 << (tile.index + 1));
        // The remainder wraps index 10 round when there are fewer than eleven colours; the list
        // must hold at least one.
        W::CubeTile(t, "LogoCube", W::kCentre, {tile.x, tile.y}, tile.s,
                    colors[static_cast<size_t>(tile.index) % colors.size()].Block, number);
    }
    engine::ui::Text* name = W::Label(t, "Title", "PELLIX", W::kCentre, {0, 90}, {900, 190}, 170);
    W::Shadowed(*name, 8);
    engine::ui::Text* sub = W::Label(t, "Subtitle", "3D", W::kCentre, {0, -60}, {400, 120}, 110, W::kGold);
    W::Shadowed(*sub, 6);
    W::Label(t, "Tagline", "aim \u00b7 shoot \u00b7 merge", W::kCentre, {0, -160}, {800, 60}, 44,
             Color(1, 1, 1, 0.7f));

    engine::ui::Image* track = W::Box(t, "ProgressTrack", W::kBottom, {0, 420}, {760, 56},
                                      Color(0.02f, 0.04f, 0.16f, 0.6f), 28);
    track->borderColor = Color(1, 1, 1, 0.25f);
    track->borderWidth = 3;
    // 744 by 40 inside 760 by 56 leaves a margin of 8 on every side.
    engine::ui::Image* fill = W::Box(track->transform(), "ProgressFill", W::kCentre, {0, 0}, {744, 40},
                                     W::kGold, 20, W::kGoldDeep);
    fill->fillMethod = engine::FillMethod::Horizontal;
    // Starts empty to agree with the "0%" label until the loader changes both.
    fill->fillAmount = 0;
    engine::ui::Text* percent = W::Label(t, "ProgressText", "0%", W::kBottom, {0, 340}, {400, 60}, 44);
    W::Label(t, "Caption", "LOADING", W::kBottom, {0, 500}, {600, 60}, 40, Color(1, 1, 1, 0.75f));

    auto* loader = world.CreateObject("SceneLoader")->AddComponent<SceneLoader>();
    loader->ProgressFill = fill;
    loader->ProgressText = percent;
    return loader;
}

}  // namespace pellix
