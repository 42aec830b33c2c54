/*
 * Builds one ordered JSON object describing the game at the moment of the call. DumpState drives
 * it: clock, scene and remote configuration go in first, and without a board it returns there,
 * adding at most the loading progress. With a board it adds the round, the cubes and the player's
 * stocks, then, if a state manager exists, what the screens and pop-ups show. Measured values pass
 * through Round4 and finger positions through OnLayout. Keys print in the order they are first
 * assigned, so moving a statement changes the output.
 */
#include "app/state_dump.h"

#include "app/ads_commands.h"
#include <cmath>
#include <nlohmann/json.hpp>

#include "game/scenes/game_app.h"
#include "engine/time.h"
#include "game/audio_ui/audio_system.h"
#include "game/audio_ui/vibrate_manager.h"
#include "game/board/block.h"
#include "game/board/block_index_controller.h"
#include "game/board/game_manager.h"
#include "game/ads/piggy_bank_controller.h"
#include "game/persistence/game_data.h"
#include "engine/renderer.h"
#include "engine/screen.h"
#include "game/scenes/game_scene.h"
#include "game/screens/shop_hammer.h"
#include "game/screens/shop_hammer_color.h"
#include "game/screens/state_booster_hammer.h"
#include "game/screens/state_booster_hammer_color.h"
#include "game/screens/state_game.h"
#include "game/screens/state_compliment.h"
#include "game/screens/state_continue.h"
#include "game/screens/state_end_with_high_score.h"
#include "game/screens/state_game_over.h"
#include "game/screens/state_manager.h"
#include "engine/scene_manager.h"
#include "game/services/firebase_remote_config_mgr.h"
#include "game/services/scene_loader.h"
#include "game/screens/state_terminate.h"
#include "game/services/rating_cotroller.h"

namespace pellix {

// Scales, rounds to a whole number (halves away from zero) and scales back: 1.23456 becomes
// 12345.6, then 12346, then 1.2346. A tiny negative such as -0.00001 rounds to negative zero,
// which compares equal to 0 and so leaves as plain 0.0.
double Round4(double v) {
    double r = std::round(v * 10000.0) / 10000.0;
    return r == 0 ? 0.0 : r;  // no "-0"
}

namespace {

/// A point of the world where the board's camera shows it, in layout pixels:
/// those of the runner's pointer commands.
engine::Vec2 OnLayout(engine::Vec3 world) {
    // The projection answers in pixels of the current output size, so the mapping has to follow
    // it; without that step the same cube would get other numbers at another output size.
    engine::Vec2 px = engine::Renderer::WorldToScreen(GameScene::MainCamera(), engine::Screen::outputWidth(),
                                                      engine::Screen::outputHeight(), world);
    return engine::Screen::Mapping().ToReference(px);
}

// Describes one cube. Its position is read once and serves both the world coordinates and the
// projected `sx`, `sy`, so the two pairs agree.
nlohmann::ordered_json BlockJson(const Block& b) {
    engine::Vec3 p = b.transform().position();
    nlohmann::ordered_json j;
    j["index"] = b.Index();
    j["x"] = Round4(p.x);
    j["y"] = Round4(p.y);
    j["rotZ"] = Round4(b.transform().localEulerAngles().z);
    j["gold"] = b.IsGold();
    j["coin"] = b.HasCoin();
    j["shooting"] = b.IsShooting();
    j["matching"] = b.IsMatching();
    // Where a finger would press on it.
    engine::Vec2 px = OnLayout(p);
    j["sx"] = Round4(px.x);
    j["sy"] = Round4(px.y);
    return j;
}

// A missing label and an empty one both come out as "", so callers can pass a null pointer
// straight on.
std::string TextOf(const engine::ui::Text* t) { return t ? t->text : std::string(); }

/// The stock texts the booster buttons, pop-ups and shops show.
nlohmann::ordered_json StockTexts(StateManager& screens) {
    // All six keys are written on each call, whichever screens exist; a reader sees "" where there
    // is no text to show.
    nlohmann::ordered_json j;
    StateGame* game = screens.StateGame;
    j["hammer"] = TextOf(game ? game->HammerQuanlity : nullptr);
    j["colorHammer"] = TextOf(game ? game->BoosterColorQuanlity : nullptr);
    // The cast gives null both when no pop-up was found and when the one found has another type,
    // so the single test below covers both cases. The other three lookups work the same way.
    auto* booster = dynamic_cast<StateBoosterHammer*>(screens.FindPopupByName("BoosterHammer"));
    j["boosterHammer"] = TextOf(booster ? booster->StockText : nullptr);
    auto* colour = dynamic_cast<StateBoosterHammerColor*>(screens.FindPopupByName("BoosterHammerColor"));
    j["boosterHammerColor"] = TextOf(colour ? colour->StockText : nullptr);
    auto* shop = dynamic_cast<ShopHammer*>(screens.FindPopupByName("ShopHammer"));
    j["shopHammer"] = TextOf(shop ? shop->HammerQuanlity : nullptr);
    auto* shopColour = dynamic_cast<ShopHammerColor*>(screens.FindPopupByName("ShopHammerColor"));
    j["shopHammerColor"] = TextOf(shopColour ? shopColour->HammerColorQuanlity : nullptr);
    return j;
}
// The first showing pop-up with this name decides: if it is not a T the result is null, and later
// entries are not tried. Callers can therefore take null as "not open" and skip the details.
template <class T>
T* Showing(const StateManager& screens, const std::string& name) {
    for (GameState* p : screens.ShowingPopups())
        if (p->Name() == name) return dynamic_cast<T*>(p);
    return nullptr;
}


/// What the pop-ups around a round show, each null while it is closed.
void AddRoundScreens(nlohmann::ordered_json& s, const StateManager& screens) {
    s["shield"] = screens.IsShieldOn();
    s["rated"] = RatingCotroller::isRated();
    // Null goes in first so that the key exists, at a fixed place in the output, even while the
    // pop-up is closed. The assignment inside the `if` then replaces the value without moving the
    // key. The other pop-ups below follow the same pattern.
    s["continue"] = nullptr;
    if (auto* c = Showing<StateContinue>(screens, "Continue")) {
        // Whether the coin-and-video part is active also picks the price label: RevivePrice1 when
        // it is, RevivePrice2 when it is not.
        bool video = c->CoinAndVideoPart && c->CoinAndVideoPart->activeSelf();
        // A label that exists but is switched off still holds text, so its object must be active
        // too; otherwise `best` is reported as null rather than as a stale number.
        bool best = c->Best && c->Best->gameObject().activeSelf();
        s["continue"] = {{"price", TextOf(video ? c->RevivePrice1 : c->RevivePrice2)},
                         {"video", video},
                         {"score", TextOf(c->Score)},
                         {"best", best ? nlohmann::ordered_json(TextOf(c->Best)) : nullptr}};
    }
    s["newBest"] = nullptr;
    if (auto* e = Showing<StateEndWithHighScore>(screens, "EndWithHighScore"))
        s["newBest"] = {{"score", TextOf(e->Score)}};
    s["gameOver"] = nullptr;
    if (auto* g = Showing<StateGameOver>(screens, "GameOver"))
        s["gameOver"] = {{"score", TextOf(g->Score)},
                         {"best", TextOf(g->Best)},
                         {"countUpDone", g->CountUpDone()},
                         {"previewing", g->Previewing()},
                         {"canvas", g->Canvas() && g->Canvas()->enabled()}};
    s["terminate"] = nullptr;
    if (auto* t = Showing<StateTerminate>(screens, "Terminate"))
        s["terminate"] = {{"added", TextOf(t->BlockAddedNumber)},
                          {"eliminated", TextOf(t->BlockEliminatedNumber)}};
    s["compliment"] = nullptr;
    if (auto* c = Showing<StateCompliment>(screens, "Compliment"))
        s["compliment"] = {{"number", TextOf(c->BlockNumber)}, {"text", TextOf(c->ComplimentText)}};
}

}  // namespace

nlohmann::ordered_json DumpState(GameApp& app) {
    nlohmann::ordered_json s;
    s["frame"] = engine::Time::frameCount();
    s["time"] = Round4(engine::Time::time());
    s["realtime"] = Round4(engine::Time::realtimeSinceStartup());
    s["timeScale"] = Round4(engine::Time::timeScale());
    s["scene"] = engine::SceneManager::ActiveSceneName();
    s["remoteConfig"] = {
        {"isFinish", FirebaseRemoteConfigMgr::isFinish.load()},
        {"gameplay", FirebaseRemoteConfigMgr::timeBetween2IntersGameplay.load()},
        {"general", FirebaseRemoteConfigMgr::timeBetween2IntersGeneral.load()},
    };
    GameManager* gm = app.board();
    // Past this return everything relies on `gm`. Without a board the round's keys are absent, not
    // null, so a script must test for the key itself; `loading` in turn appears only here, and
    // only if a loader is found.
    if (!gm) {
        // The loading screen: the board and the screens do not exist yet.
        if (SceneLoader* loader = app.engine().world().FindObjectOfType<SceneLoader>())
            s["loading"] = {{"timer", Round4(loader->timer)}, {"progress", Round4(loader->Progress())}};
        return s;
    }
    BlockIndexController* range = BlockIndexController::instance();
    s["score"] = gm->Score();
    s["highestIndex"] = gm->HighestIndex();
    s["botLimit"] = range->BotLimit();
    s["topLimit"] = range->TopLimit();
    s["comboCount"] = gm->ComboCount();
    s["reviveTime"] = gm->ReviveTime();
    s["isFinish"] = gm->IsFinish();
    s["isDanger"] = gm->IsDanger();
    s["isStarted"] = gm->IsStarted();
    s["disableTouch"] = gm->DisableTouch();
    s["dropTimer"] = Round4(gm->DropTimer());
    s["canDropTimerTick"] = gm->CanDropTimerTick();
    // Without a gauge image the value is 1.0, so the key holds a number either way.
    s["gauge"] = gm->ImageCoutDown ? Round4(gm->ImageCoutDown->fillAmount) : 1.0;
    if (Block* w = gm->CurrentInitBlock()) {
        engine::Vec3 p = w->transform().position();
        s["waiting"] = {{"index", w->Index()}, {"x", Round4(p.x)},       {"y", Round4(p.y)},
                        {"canShoot", w->CanShoot()}, {"gold", w->IsGold()}, {"coin", w->HasCoin()}};
        // Projected from the same `p` as `x` and `y`, and named like the fields of a cube in
        // `blocks`, so a script can aim at either in the same way.
        engine::Vec2 px = OnLayout(p);
        s["waiting"]["sx"] = Round4(px.x);
        s["waiting"]["sy"] = Round4(px.y);
    } else {
        s["waiting"] = nullptr;
    }
    // Made an array explicitly: a default JSON value is null, and an empty board would print null
    // instead of [].
    nlohmann::ordered_json blocks = nlohmann::ordered_json::array();
    for (Block* b : gm->Blocks()) blocks.push_back(BlockJson(*b));
    s["blocks"] = std::move(blocks);
    // Positions in `blocks` of the cubes drawn with the highlight outline.
    nlohmann::ordered_json highlighted = nlohmann::ordered_json::array();
    // Walks the same list in the same order as the loop that filled `blocks`, which is what makes
    // `i` valid as a position there. With the first and third cubes outlined the result is [0, 2];
    // these are not the cubes' own `index` values.
    for (size_t i = 0; i < gm->Blocks().size(); ++i)
        if (const Block* b = gm->Blocks()[i]; b->Outline && b->Outline->outlineEnabled)
            highlighted.push_back(i);
    s["highlighted"] = std::move(highlighted);
    s["merging"] = gm->MergesUnderway();
    s["initBlockCount"] = gm->InitBlockCount();
    s["sounds"] = AudioSystem::TakeRequested();
    s["haptics"] = VibrateManager::TakeRequested();
    s["coins"] = GameData::GetGem();
    s["best"] = GameData::GetHighestScore();
    s["hammers"] = GameData::BoosterHammerQuanlity();
    s["colorHammers"] = GameData::BoosterColorQuanlity();
    s["piggyBank"] = PiggyBankController::GetPiggybankProgress();
    // Without a state manager the keys from `popups` to `compliment` are left out altogether,
    // while `ads` below is still written.
    if (StateManager* screens = StateManager::instance()) {
        s["popups"] = screens->ShowingPopupNames();
        s["state"] = screens->CurrentStateName();
        // Seconds left of the in-game piggy bank offer; null while it is closed.
        StateGame* game = screens->StateGame;
        if (game && game->piggyBankStartCountDown)
            s["piggyOffer"] = Round4(game->piggyBankTimer);
        else
            s["piggyOffer"] = nullptr;
        s["stockTexts"] = StockTexts(*screens);
        AddRoundScreens(s, *screens);
    }
    s["ads"] = AdsCommands::State();
    return s;
}

}  // namespace pellix
