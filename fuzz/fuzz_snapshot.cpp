// A stored board that the game accepts must come back out of a save in a form
// the next launch accepts too: read, restore, play a moment, save, read again.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/log.h"
#include "fuzz_support.h"
#include "game/board/game_manager.h"
#include "game/persistence/game_data.h"
#include "game/scenes/game_app.h"
#include "game/screens/state_manager.h"

using namespace pellix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    nlohmann::ordered_json parsed;
    std::string why;
    if (!GameManager::ParseSnapshot(text, parsed, why)) return 0;

    engine::Log::Reset();
    GameOptions o;
    o.headless = true;
    o.dataDir = fuzz::ScratchDir().string();
    GameApp app(o);
    StateManager::instance()->CloseAllNow();
    GameData::SaveGame(text);
    GameManager* gm = app.board();
    gm->Play();
    for (int i = 0; i < 3; ++i) app.Frame(GameApp::kHeadlessFrame);
    gm->SaveGame(true);
    const nlohmann::ordered_json& saved = gm->CurrentGameData();
    if (saved.empty()) return 0;  // the game ended: nothing is stored
    std::string again = GameData::GetGameData();
    if (again != saved.dump()) fuzz::Fail("the stored text is not the saved board");
    nlohmann::ordered_json reread;
    if (!GameManager::ParseSnapshot(again, reread, why))
        fuzz::Fail("a restored board was saved unreadable (" + why + "): " + again);
    return 0;
}
