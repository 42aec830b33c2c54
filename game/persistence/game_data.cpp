/*
 * Keeps the player's progress, settings and counters in the engine's Preferences, one key per
 * value. Nothing is cached here, so each getter reads the store again and supplies a default when
 * the key is missing. Counters are changed through StoreSum, which stops at the limits of int, and
 * the best index and score can only rise. Values that would break the game, such as a negative
 * coin balance or an unreadable best score, are read as 0 with a warning.
 */
#include "game/persistence/game_data.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

#include "engine/log.h"
#include "engine/preferences.h"

namespace pellix {
namespace {

using engine::Preferences;

// These keys identify data already stored for players. Renaming one makes its old value
// unreachable, and the getter falls back to the default.
constexpr const char* kLoginLB = "isLoginLB";
constexpr const char* kSession = "session";
constexpr const char* kMusic = "music";
constexpr const char* kSound = "sound";
constexpr const char* kVibrate = "vibrate";
constexpr const char* kDiamond = "diamond";
constexpr const char* kGameData = "gameData";
constexpr const char* kHighestIndex = "highestIndex";
constexpr const char* kHighestScore = "highestScore";
constexpr const char* kBoosterColor = "boosterColor";
constexpr const char* kBoosterHammer = "boosterHammer";
constexpr const char* kShotHint = "shotHint";

// Counters never wrap: a wrapped coin balance would hand out or wipe a fortune.
void StoreSum(const char* key, int current, int amount, int lowest = std::numeric_limits<int>::min()) {
    // Added in 64 bits, where two ints cannot overflow, then clamped: the largest int plus 1 stays
    // the largest int.
    std::int64_t sum = static_cast<std::int64_t>(current) + amount;
    if (sum > std::numeric_limits<int>::max()) sum = std::numeric_limits<int>::max();
    if (sum < lowest) sum = lowest;
    Preferences::SetInt(key, static_cast<int>(sum));
}
// `defaultValue` must equal the one in the matching getter. With a default of 1 and no stored key,
// adding 2 stores 3, which agrees with what the player was shown before.
void AddSaturating(const char* key, int defaultValue, int amount) {
    StoreSum(key, Preferences::GetInt(key, defaultValue), amount);
}

// A missing key counts as on, so a new player starts with these switches enabled. Any stored
// number other than 1 counts as off.
bool IsOn(const char* key) {
    return Preferences::GetInt(key, 1) == 1;
}

// to_chars/from_chars ignore the C and C++ locales, so a German locale's
// decimal comma can never creep into the stored text or break reading it.
std::string ScoreText(double score) {
    char buf[64];
    // Without a format, to_chars writes the shortest text that reads back as exactly the same
    // double. It adds no terminating zero, so the string is built up to `end`.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, score);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

}  // namespace

bool GameData::IsLoginedLB() {
    return Preferences::GetInt(kLoginLB, 0) == 1;
}
void GameData::LoginLB() {
    Preferences::SetInt(kLoginLB, 1);
}
void GameData::NotLoginLB() {
    Preferences::SetInt(kLoginLB, 0);
}

bool GameData::ShotHintShown() {
    return Preferences::GetInt(kShotHint, 0) == 1;
}
void GameData::SetShotHintShown() {
    Preferences::SetInt(kShotHint, 1);
}

int GameData::GetSessions() {
    return Preferences::GetInt(kSession, 0);
}
void GameData::IncreaseSession() {
    AddSaturating(kSession, 0, 1);
}

bool GameData::GetIsMusic() {
    return IsOn(kMusic);
}
bool GameData::GetIsSound() {
    return IsOn(kSound);
}
bool GameData::GetIsVibrate() {
    return IsOn(kVibrate);
}
void GameData::SetIsMusic(bool on) {
    Preferences::SetInt(kMusic, on ? 1 : 0);
}
void GameData::SetIsSound(bool on) {
    Preferences::SetInt(kSound, on ? 1 : 0);
}
void GameData::SetIsViBrate(bool on) {
    Preferences::SetInt(kVibrate, on ? 1 : 0);
}

int GameData::GetGem() {
    int coins = Preferences::GetInt(kDiamond, 0);
    if (coins >= 0) return coins;
    // Every spend checks the balance first: only a forged store gets here.
    engine::Log::Warning("GameData: the coin balance " + std::to_string(coins) + " is negative; reading it as 0");
    return 0;
}
void GameData::IncreaseGem(int amount) {
    // Starts from GetGem, not the raw value, so a stored -50 plus 10 becomes 10. The lowest value
    // of 0 means that taking 10 from 5 stores 0.
    StoreSum(kDiamond, GetGem(), amount, 0);
}

std::string GameData::GetGameData() {
    return Preferences::GetString(kGameData, "");
}
void GameData::SaveGame(const std::string& gameData) {
    Preferences::SetString(kGameData, gameData);
}
bool GameData::HasSaveGame() {
    // A stored empty text counts as no save, just as after ClearSaveGame.
    return !GetGameData().empty();
}
void GameData::ClearSaveGame() {
    Preferences::DeleteKey(kGameData);
}

int GameData::HighestNumberIndex() {
    return Preferences::GetInt(kHighestIndex, 0);
}
void GameData::OnHighestIndexChange(int index) {
    // Writes only when the index rises, so callers may report every index they reach, in any
    // order.
    if (index > HighestNumberIndex()) Preferences::SetInt(kHighestIndex, index);
}

double GameData::GetHighestScore() {
    std::string text = Preferences::GetString(kHighestScore, "0");
    double value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars stops at the first character it cannot use and still reports success, so "12abc"
    // gives 12. Comparing `end` with `last` below is what rejects such text.
    auto [end, ec] = std::from_chars(first, last, value);
    // NaN is never beaten and infinity never matched: either freezes the best.
    if (ec != std::errc() || end != last || text.empty() || !std::isfinite(value) || value < 0) {
        engine::Log::Warning("GameData: the best score \"" + text +
                             "\" is not a finite number of 0 or more; reading it as 0");
        return 0;
    }
    return value;
}

void GameData::SetHighestScore(double score) {
    // An equal score is not written again. When the stored text is unreadable the best reads as 0,
    // so the next score above 0 replaces it.
    if (std::isfinite(score) && score > GetHighestScore()) Preferences::SetString(kHighestScore, ScoreText(score));
}

int GameData::BoosterColorQuanlity() {
    // A missing key reads as 1, so a new player owns one of these from the start.
    return Preferences::GetInt(kBoosterColor, 1);
}
void GameData::IncreaseBoosterColorQuanlity(int amount) {
    AddSaturating(kBoosterColor, 1, amount);
}
int GameData::BoosterHammerQuanlity() {
    return Preferences::GetInt(kBoosterHammer, 1);
}
void GameData::IncreaseHammeQuanlity(int amount) {
    // Passes the default of 1 that BoosterHammerQuanlity uses; with 0, the first change would lose
    // the starting one.
    AddSaturating(kBoosterHammer, 1, amount);
}

}  // namespace pellix
