#include "app/state_dump.h"

#include <cmath>

#include "game/scenes/game_app.h"
#include "engine/time.h"
#include "game/audio_ui/audio_system.h"
#include "game/audio_ui/vibrate_manager.h"
#include "game/board/block.h"
#include "game/board/block_index_controller.h"
#include "game/board/game_manager.h"
#include "game/ads/piggy_bank_controller.h"
#include "game/persistence/game_data.h"
#include "game/screens/state_game.h"
#include "game/screens/state_manager.h"

namespace pellix {

double Round4(double v) {
    double r = std::round(v * 10000.0) / 10000.0;
    return r == 0 ? 0.0 : r;  // no "-0"
}

namespace {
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
    return j;
}
}  // namespace

nlohmann::ordered_json DumpState(GameApp& app) {
    GameManager* gm = app.board();
    BlockIndexController* range = BlockIndexController::instance();
    nlohmann::ordered_json s;
    s["frame"] = engine::Time::frameCount();
    s["time"] = Round4(engine::Time::time());
    s["realtime"] = Round4(engine::Time::realtimeSinceStartup());
    s["timeScale"] = Round4(engine::Time::timeScale());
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
    s["gauge"] = gm->ImageCoutDown ? Round4(gm->ImageCoutDown->fillAmount) : 1.0;
    if (Block* w = gm->CurrentInitBlock()) {
        engine::Vec3 p = w->transform().position();
        s["waiting"] = {{"index", w->Index()}, {"x", Round4(p.x)},       {"y", Round4(p.y)},
                        {"canShoot", w->CanShoot()}, {"gold", w->IsGold()}, {"coin", w->HasCoin()}};
    } else {
        s["waiting"] = nullptr;
    }
    nlohmann::ordered_json blocks = nlohmann::ordered_json::array();
    for (Block* b : gm->Blocks()) blocks.push_back(BlockJson(*b));
    s["blocks"] = std::move(blocks);
    s["merging"] = static_cast<int>(gm->MergingBlocks().size() / 2);
    s["initBlockCount"] = gm->InitBlockCount();
    s["sounds"] = AudioSystem::TakeRequested();
    s["haptics"] = VibrateManager::TakeRequested();
    s["coins"] = GameData::GetGem();
    s["best"] = GameData::GetHighestScore();
    s["hammers"] = GameData::BoosterHammerQuanlity();
    s["colorHammers"] = GameData::BoosterColorQuanlity();
    s["piggyBank"] = PiggyBankController::GetPiggybankProgress();
    if (StateManager* screens = StateManager::instance()) {
        s["popups"] = screens->ShowingPopupNames();
        s["state"] = screens->CurrentStateName();
        // Seconds left of the in-game piggy bank offer; null while it is closed.
        StateGame* game = screens->StateGame;
        if (game && game->piggyBankStartCountDown)
            s["piggyOffer"] = Round4(game->piggyBankTimer);
        else
            s["piggyOffer"] = nullptr;
    }
    return s;
}

}  // namespace pellix
