/*
 * Turns the board into JSON text and back. SaveGame collects the state in currentGameData, with
 * its numbers held to fixed bounds, and SaveGameData stores the text. On the way in, ParseSnapshot
 * checks text against the same bounds, and RestoreGame rebuilds the cubes from currentGameData.
 * RestoreGame does not check ranges itself, so a board has to pass ParseSnapshot first.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/json_read.h"
#include "engine/log.h"
#include "game/board/block.h"
#include "game/board/block_index_controller.h"
#include "game/board/constant.h"
#include "game/board/game_manager.h"
#include "game/persistence/game_data.h"

namespace pellix {

namespace {
// Bounds of what a stored board may hold. Far beyond anything play makes (the
// pit is a few units wide, the engine reports angles from 0 to 360), and
// narrow enough that every value converts to float and int without loss of
// meaning; the writer keeps to the same bounds, so what it writes reads back.
constexpr double kMaxCoordinate = 1000.0;
constexpr double kMaxAngle = 3600.0;
constexpr double kMaxRevives = 1000000.0;
constexpr double kMaxScore = std::numeric_limits<double>::max();

double Bounded(double v, double lo, double hi) {
    // Comparisons with NaN are false, so clamp would hand it back unchanged. It becomes 0, which
    // lies inside each range used here; an infinity ends at the nearer bound.
    if (std::isnan(v)) return 0.0;
    return std::clamp(v, lo, hi);
}

// Integral values are written without a fraction ("136", not "136.0");
// everything else in the shortest form that reads back exactly. Never a
// non-number: the JSON writer would turn one into null.
nlohmann::ordered_json Num(double v, double lo, double hi) {
    v = Bounded(v, lo, hi);
    // The limit is 2^53, below which a double holds each whole number exactly. It also guards the
    // cast: a score of 1e300 would not fit a long long, so it stays a double.
    if (std::floor(v) == v && std::fabs(v) < 9007199254740992.0) return static_cast<long long>(v);
    return v;
}

double Read(const nlohmann::ordered_json& j, const char* key) {
    auto it = j.find(key);
    // A missing key reads as 0, matching CheckNumber, which lets absent keys pass.
    return it != j.end() && it->is_number() ? it->get<double>() : 0.0;
}

// The ranges checked by ParseSnapshot make these conversions exact.
int ReadInt(const nlohmann::ordered_json& j, const char* key) {
    return static_cast<int>(Read(j, key));
}

// Limits for one stored number, both ends included. With `whole` set, 3.0 passes and 3.5 does not.
struct Range {
    const char* key;
    double lo, hi;
    bool whole;
};

// Empty when `j` holds no such key or a number in range; else why not.
std::string CheckNumber(const nlohmann::ordered_json& j, const Range& r) {
    auto it = j.find(r.key);
    if (it == j.end()) return {};
    if (!it->is_number()) return std::string("\"") + r.key + "\" is not a number";
    double v = it->get<double>();
    // The finite test comes first because NaN would slip through both comparisons with the bounds.
    if (!std::isfinite(v) || v < r.lo || v > r.hi || (r.whole && std::floor(v) != v))
        return std::string("\"") + r.key + "\" is out of range";
    return {};
}
}  // namespace

bool GameManager::ParseSnapshot(const std::string& text, nlohmann::ordered_json& out, std::string& why) {
    std::optional<nlohmann::ordered_json> parsed = engine::json::Parse<nlohmann::ordered_json>(text, why);
    if (!parsed) return false;
    nlohmann::ordered_json& j = *parsed;
    if (!j.is_object()) {
        why = "not an object";
        return false;
    }
    const double top = Constant::MAX_INDEX;
    // currentNumIndex may be -1 because SaveGame writes that when no cube is waiting. The other
    // whole numbers start at 0.
    const Range board[] = {{"gameDuration", -kMaxScore, kMaxScore, false},
                           {"score", 0, kMaxScore, false},
                           {"currentNumIndex", -1, top, true},
                           {"highestIndex", 0, top, true},
                           {"reviveTime", 0, kMaxRevives, true}};
    for (const Range& r : board) {
        if (std::string bad = CheckNumber(j, r); !bad.empty()) {
            why = bad;
            return false;
        }
    }
    if (j.contains("blocks")) {
        if (!j["blocks"].is_array()) {
            why = "\"blocks\" is not a list";
            return false;
        }
        // The count is tested before the loop, so an oversized list is refused without looking at
        // its cubes.
        if (j["blocks"].size() > static_cast<size_t>(Constant::MAX_STORED_BLOCKS)) {
            why = std::to_string(j["blocks"].size()) + " cubes, more than the pit holds (" +
                  std::to_string(Constant::MAX_STORED_BLOCKS) + ")";
            return false;
        }
        const Range cube[] = {{"posX", -kMaxCoordinate, kMaxCoordinate, false},
                              {"posY", -kMaxCoordinate, kMaxCoordinate, false},
                              {"posZ", -kMaxCoordinate, kMaxCoordinate, false},
                              {"rotX", -kMaxAngle, kMaxAngle, false},
                              {"rotY", -kMaxAngle, kMaxAngle, false},
                              {"rotZ", -kMaxAngle, kMaxAngle, false},
                              {"index", 0, top, true}};
        for (const auto& b : j["blocks"]) {
            if (!b.is_object()) {
                why = "a cube is not an object";
                return false;
            }
            for (const Range& r : cube) {
                if (std::string bad = CheckNumber(b, r); !bad.empty()) {
                    why = "a cube's " + bad;
                    return false;
                }
            }
        }
    }
    // One bad field refuses the whole board; nothing is repaired or taken over in part.
    out = std::move(j);
    return true;
}

void GameManager::SaveGame(bool force) {
    // Emptied before the test below, so after a skipped save currentGameData holds no board, while
    // the stored text stays as it was.
    currentGameData = nlohmann::ordered_json::object();
    // `force` lets a board with score 0 be written, but a finished round is not written even then.
    if (isFinish || (score == 0 && !force)) return;
    const double top = Constant::MAX_INDEX;
    currentGameData["gameDuration"] = Num(gameDuration, -kMaxScore, kMaxScore);
    currentGameData["score"] = Num(score, 0, kMaxScore);
    currentGameData["currentNumIndex"] = Num(_currentInitBlock ? _currentInitBlock->Index() : -1, -1, top);
    nlohmann::ordered_json blocks = nlohmann::ordered_json::array();
    for (Block* b : _blocks) {
        // Skips entries whose object is gone, since their transform is read next.
        if (!b || b->gameObject().IsDestroyed()) continue;
        engine::Vec3 p = b->transform().position();
        engine::Vec3 r = b->transform().localEulerAngles();
        nlohmann::ordered_json e = nlohmann::ordered_json::object();
        e["posX"] = Num(p.x, -kMaxCoordinate, kMaxCoordinate);
        e["posY"] = Num(p.y, -kMaxCoordinate, kMaxCoordinate);
        e["posZ"] = Num(p.z, -kMaxCoordinate, kMaxCoordinate);
        e["rotX"] = Num(r.x, -kMaxAngle, kMaxAngle);
        e["rotY"] = Num(r.y, -kMaxAngle, kMaxAngle);
        e["rotZ"] = Num(r.z, -kMaxAngle, kMaxAngle);
        e["index"] = Num(b->Index(), 0, top);
        blocks.push_back(std::move(e));
    }
    currentGameData["blocks"] = std::move(blocks);
    // Stored apart from the cubes because the cube that set the record may have left the pit
    // since.
    currentGameData["highestIndex"] = Num(highestIndex, 0, top);
    currentGameData["reviveTime"] = Num(reviveTime, 0, kMaxRevives);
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
    // The board may be in use when the development key L restores a save. Without this step the
    // restored cubes would join the old ones in _blocks, and the old waiting cube would be left
    // behind.
    ReturnBoardToPool();
    highestIndex = ReadInt(currentGameData, "highestIndex");
    if (auto it = currentGameData.find("blocks"); it != currentGameData.end() && it->is_array()) {
        for (const auto& b : *it) {
            engine::Vec3 pos{static_cast<float>(Read(b, "posX")), static_cast<float>(Read(b, "posY")),
                             static_cast<float>(Read(b, "posZ"))};
            engine::Vec3 rot{static_cast<float>(Read(b, "rotX")), static_cast<float>(Read(b, "rotY")),
                             static_cast<float>(Read(b, "rotZ"))};
            int index = ReadInt(b, "index");
            // A cube above the stored highest index raises it. If highestIndex is absent it reads
            // as 0, and a cube of index 9 brings it to 9, so the spawn range below matches the
            // board.
            if (index > highestIndex) highestIndex = index;
            RestoreBlock(pos, rot, index);
        }
    }
    // Has to come before CreateInitBlock, which compares the waiting index with the lower limit.
    // From the default range, a highest index of 15 sets that limit to 3, so a stored waiting
    // index of 2 is replaced by a random one from 3 to 8.
    BlockIndexController::instance()->OnHighestIndexChange(highestIndex);
    CreateInitBlock(ReadInt(currentGameData, "currentNumIndex"));
    if (hooks.hudStartNewGame) hooks.hudStartNewGame();
    Terminate();
    UpdateBoosterAvailability();
}

void GameManager::RestoreBlock(engine::Vec3 pos, engine::Vec3 rot, int index) {
    engine::GameObject* o = GPoolManager::instance()->Spawn(BlockTemplate);
    // If the pool gives no object, this cube is left out and the restore goes on with the next.
    if (!o) return;
    Block* b = o->GetComponent<Block>();
    o->transform().SetPosition(pos);
    // The snapshot has no field for a coin, so cubes come back without one.
    b->OnInit(index, false);
    b->OnInitAferRestore(rot);
    // The cube goes straight into _blocks, like one already shot, so the next save and
    // ReturnBoardToPool include it.
    _blocks.push_back(b);
}

}  // namespace pellix
