#include <cmath>

#include "engine/log.h"
#include "game/board/block.h"
#include "game/board/block_index_controller.h"
#include "game/board/game_manager.h"
#include "game/persistence/game_data.h"

namespace pellix {

namespace {
// Integral values are written without a fraction ("136", not "136.0");
// everything else in the shortest form that reads back exactly.
nlohmann::ordered_json Num(double v) {
    if (std::isfinite(v) && std::floor(v) == v && std::fabs(v) < 9007199254740992.0)
        return static_cast<long long>(v);
    return v;
}

bool IsNumber(const nlohmann::ordered_json& j, const char* key) {
    return !j.contains(key) || j[key].is_number();
}

double Read(const nlohmann::ordered_json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<double>() : 0.0;
}

int ReadInt(const nlohmann::ordered_json& j, const char* key) {
    double v = Read(j, key);
    if (!(v > -2147483648.0 && v < 2147483647.0)) return 0;
    return static_cast<int>(v);
}
}  // namespace

bool GameManager::ParseSnapshot(const std::string& text, nlohmann::ordered_json& out, std::string& why) {
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        why = "not JSON";
        return false;
    }
    if (!j.is_object()) {
        why = "not an object";
        return false;
    }
    for (const char* k : {"gameDuration", "score", "currentNumIndex", "highestIndex", "reviveTime"}) {
        if (!IsNumber(j, k)) {
            why = std::string("\"") + k + "\" is not a number";
            return false;
        }
    }
    if (j.contains("blocks")) {
        if (!j["blocks"].is_array()) {
            why = "\"blocks\" is not a list";
            return false;
        }
        for (const auto& b : j["blocks"]) {
            if (!b.is_object()) {
                why = "a cube is not an object";
                return false;
            }
            for (const char* k : {"posX", "posY", "posZ", "rotX", "rotY", "rotZ", "index"}) {
                if (!IsNumber(b, k)) {
                    why = std::string("a cube's \"") + k + "\" is not a number";
                    return false;
                }
            }
            double idx = Read(b, "index");
            if (idx < 0 || idx > 1000 || std::floor(idx) != idx) {
                why = "a cube's index is out of range";
                return false;
            }
        }
    }
    double score = Read(j, "score");
    if (!std::isfinite(score) || score < 0) {
        why = "the score is out of range";
        return false;
    }
    out = std::move(j);
    return true;
}

void GameManager::SaveGame(bool force) {
    currentGameData = nlohmann::ordered_json::object();
    if (isFinish || (score == 0 && !force)) return;
    currentGameData["gameDuration"] = Num(gameDuration);
    currentGameData["score"] = Num(score);
    currentGameData["currentNumIndex"] = _currentInitBlock ? _currentInitBlock->Index() : -1;
    nlohmann::ordered_json blocks = nlohmann::ordered_json::array();
    for (Block* b : _blocks) {
        if (!b || b->gameObject().IsDestroyed()) continue;
        engine::Vec3 p = b->transform().position();
        engine::Vec3 r = b->transform().localEulerAngles();
        nlohmann::ordered_json e = nlohmann::ordered_json::object();
        e["posX"] = Num(p.x);
        e["posY"] = Num(p.y);
        e["posZ"] = Num(p.z);
        e["rotX"] = Num(r.x);
        e["rotY"] = Num(r.y);
        e["rotZ"] = Num(r.z);
        e["index"] = b->Index();
        blocks.push_back(std::move(e));
    }
    currentGameData["blocks"] = std::move(blocks);
    currentGameData["highestIndex"] = highestIndex;
    currentGameData["reviveTime"] = reviveTime;
    SaveGameData();
}

void GameManager::SaveGameData() {
    std::string text = currentGameData.dump();
    GameData::SaveGame(text);
    engine::Log::Warning(text);
}

void GameManager::ClearGameData() { GameData::SaveGame(""); }

void GameManager::RestoreGame() {
    engine::Log::Info("LOAD \n " + currentGameData.dump());
    isContinue = false;
    score = Read(currentGameData, "score");
    reviveTime = ReadInt(currentGameData, "reviveTime");
    ReturnBoardToPool();
    highestIndex = ReadInt(currentGameData, "highestIndex");
    if (auto it = currentGameData.find("blocks"); it != currentGameData.end() && it->is_array()) {
        for (const auto& b : *it) {
            engine::Vec3 pos{static_cast<float>(Read(b, "posX")), static_cast<float>(Read(b, "posY")),
                             static_cast<float>(Read(b, "posZ"))};
            engine::Vec3 rot{static_cast<float>(Read(b, "rotX")), static_cast<float>(Read(b, "rotY")),
                             static_cast<float>(Read(b, "rotZ"))};
            int index = ReadInt(b, "index");
            if (index > highestIndex) highestIndex = index;
            RestoreBlock(pos, rot, index);
        }
    }
    BlockIndexController::instance()->OnHighestIndexChange(highestIndex);
    CreateInitBlock(ReadInt(currentGameData, "currentNumIndex"));
    if (hooks.hudStartNewGame) hooks.hudStartNewGame();
    Terminate();
    UpdateBoosterAvailability();
}

void GameManager::RestoreBlock(engine::Vec3 pos, engine::Vec3 rot, int index) {
    engine::GameObject* o = GPoolManager::instance()->Spawn(BlockTemplate);
    if (!o) return;
    Block* b = o->GetComponent<Block>();
    o->transform().SetPosition(pos);
    b->OnInit(index, false);
    b->OnInitAferRestore(rot);
    _blocks.push_back(b);
}

}  // namespace pellix
