/*
 * Checks player data against a real preference store in a temporary folder. Tests work from both
 * sides: they write through `GameData` and look at the raw keys with `Preferences`, or plant raw
 * values and read them through `GameData`. The store and the log are shared by the process, so the
 * fixture opens and closes the one and resets the other. A test that expects a warning for one
 * particular value resets the log again just before it.
 */
#include "game/persistence/game_data.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <locale>
#include <string>

#include "engine/log.h"
#include "engine/preferences.h"
#include "temp_dir.h"

using engine::Preferences;
using pellix::GameData;
namespace fs = std::filesystem;

namespace {

class GameDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Preferences::Open(dir_.string()));
        engine::Log::Reset();
    }
    void TearDown() override {
        // Closes the store while `dir_` still exists; members are destroyed only after this.
        Preferences::Close();
    }
    // Reopening proves the value reached the file, not some cache.
    void Reopen() { ASSERT_TRUE(Preferences::Open(dir_.string())); }
    pellix::testing::TempDir dir_{"pellix-gamedata"};
};

// Any warning since the last log reset counts, whatever its text.
bool LoggedWarning() {
    for (const auto& l : engine::Log::All())
        if (l.level == engine::LogLevel::Warning) return true;
    return false;
}

// Commas for decimals, as a German locale would have it.
struct CommaDecimals : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The character with value 3, not the digit: groups of three. Together with the marks above,
    // 1234.5 would print as 1.234,5.
    std::string do_grouping() const override { return "\3"; }
};

}  // namespace

TEST_F(GameDataTest, FreshInstallDefaults) {
    EXPECT_TRUE(GameData::GetIsMusic());
    EXPECT_TRUE(GameData::GetIsSound());
    EXPECT_TRUE(GameData::GetIsVibrate());
    EXPECT_EQ(GameData::GetGem(), 0);
    EXPECT_EQ(GameData::BoosterHammerQuanlity(), 1);
    EXPECT_EQ(GameData::BoosterColorQuanlity(), 1);
    EXPECT_EQ(GameData::GetHighestScore(), 0.0);
    EXPECT_EQ(GameData::HighestNumberIndex(), 0);
    EXPECT_EQ(GameData::GetSessions(), 0);
    EXPECT_FALSE(GameData::HasSaveGame());
    EXPECT_EQ(GameData::GetGameData(), "");
    EXPECT_FALSE(GameData::IsLoginedLB());
    EXPECT_TRUE(Preferences::Snapshot().empty()) << "reading must not write";
    EXPECT_FALSE(LoggedWarning());
}

TEST_F(GameDataTest, EachOperationWritesItsOwnKey) {
    // Expected values count from the defaults, since each case starts with an empty store: the
    // colour booster goes from 1 to 3, the hammer from 1 to 0. Switching music on is stored as
    // well, although it is on by default.
    struct Case {
        const char* key;
        std::function<void()> act;
        int stored;
    } cases[] = {
        {"isLoginLB", [] { GameData::LoginLB(); }, 1},
        {"isLoginLB", [] { GameData::NotLoginLB(); }, 0},
        {"session", [] { GameData::IncreaseSession(); }, 1},
        {"music", [] { GameData::SetIsMusic(false); }, 0},
        {"music", [] { GameData::SetIsMusic(true); }, 1},
        {"sound", [] { GameData::SetIsSound(false); }, 0},
        {"vibrate", [] { GameData::SetIsViBrate(false); }, 0},
        {"diamond", [] { GameData::IncreaseGem(25); }, 25},
        {"highestIndex", [] { GameData::OnHighestIndexChange(7); }, 7},
        {"boosterColor", [] { GameData::IncreaseBoosterColorQuanlity(2); }, 3},
        {"boosterHammer", [] { GameData::IncreaseHammeQuanlity(-1); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // With nothing else stored, a snapshot of one entry proves that the operation touched no
        // other key.
        Preferences::DeleteAll();
        c.act();
        auto snap = Preferences::Snapshot();
        ASSERT_EQ(snap.size(), 1u);
        EXPECT_EQ(snap[0].first, c.key);
        EXPECT_EQ(snap[0].second, c.stored);
    }
    // Kept out of the table because the board is stored as text, while the cases there compare an
    // int.
    GameData::SaveGame("board");
    Reopen();
    EXPECT_EQ(Preferences::GetString("gameData"), "board");
}

TEST_F(GameDataTest, ReadsComeFromTheStoreEveryTime) {
    EXPECT_EQ(GameData::GetGem(), 0);
    Preferences::SetInt("diamond", 40);
    EXPECT_EQ(GameData::GetGem(), 40);
    // 40 - 45 stops at 0 and does not store -5.
    GameData::IncreaseGem(-45);  // callers guard the balance; a spend beyond it empties it
    EXPECT_EQ(GameData::GetGem(), 0);
    Reopen();
    EXPECT_EQ(GameData::GetGem(), 0);
    // A negative balance can only be forged: it reads, shows and counts as none.
    engine::Log::Reset();
    Preferences::SetInt("diamond", -500);
    EXPECT_EQ(GameData::GetGem(), 0);
    EXPECT_TRUE(LoggedWarning());
    // Counts from 0, not from the planted -500, which would give -400.
    GameData::IncreaseGem(100);
    EXPECT_EQ(GameData::GetGem(), 100);
    // Adding 10 here would overflow a signed int, so the sum has to stop at the largest value.
    Preferences::SetInt("diamond", std::numeric_limits<int>::max() - 1);
    GameData::IncreaseGem(10);
    EXPECT_EQ(GameData::GetGem(), std::numeric_limits<int>::max());
}

TEST_F(GameDataTest, SwitchIsOnOnlyWhenStoredAsOne) {
    struct Case {
        const char* key;
        std::function<bool()> get;
    } cases[] = {{"music", GameData::GetIsMusic},
                 {"sound", GameData::GetIsSound},
                 {"vibrate", GameData::GetIsVibrate}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // 2 and -1 would be true as plain C++ conditions; the switch compares with 1 instead.
        for (int stored : {2, -1, 0}) {
            Preferences::SetInt(c.key, stored);
            EXPECT_FALSE(c.get()) << stored;
        }
        Preferences::SetInt(c.key, 1);
        EXPECT_TRUE(c.get());
    }
    Preferences::SetInt("isLoginLB", 2);
    EXPECT_FALSE(GameData::IsLoginedLB());
}

TEST_F(GameDataTest, HighestIndexOnlyRises) {
    // 0 is no higher than the default of 0, so not even the key is created.
    GameData::OnHighestIndexChange(0);
    EXPECT_FALSE(Preferences::HasKey("highestIndex"));
    GameData::OnHighestIndexChange(5);
    // Neither an equal index nor a lower one, as in the next line, may change the stored 5.
    GameData::OnHighestIndexChange(5);
    GameData::OnHighestIndexChange(3);
    EXPECT_EQ(GameData::HighestNumberIndex(), 5);
    GameData::OnHighestIndexChange(6);
    EXPECT_EQ(GameData::HighestNumberIndex(), 6);
}

TEST_F(GameDataTest, BestScoreReadsBackExactly) {
    // 0.1 + 0.2 is 0.30000000000000004 and needs 17 significant digits to read back as the same
    // double; the last entry is the largest finite one.
    const double scores[] = {2.0,
                             2147483648.0,        // past the 32-bit range
                             9007199254740994.0,  // past exact integers in a double
                             0.1 + 0.2,
                             123456789.125,
                             1.7976931348623157e308};
    for (double score : scores) {
        SCOPED_TRACE(score);
        // The best score only rises, so without this the smaller scores later in the list would be
        // ignored.
        Preferences::DeleteAll();
        GameData::SetHighestScore(score);
        Reopen();
        EXPECT_EQ(GameData::GetHighestScore(), score);
        // Parses the stored text independently of `GameData`, so that a matching error in its
        // writer and reader cannot hide. A failed parse leaves 0, which equals none of the scores.
        double parsed = 0;
        std::string text = Preferences::GetString("highestScore");
        std::from_chars(text.data(), text.data() + text.size(), parsed);
        EXPECT_EQ(parsed, score) << text;
    }
}

TEST_F(GameDataTest, BestScoreOnlyRisesAndEqualWritesNothing) {
    // The odd spelling makes a needless write visible: storing 100 again would change the text.
    Preferences::SetString("highestScore", "1e2");  // another spelling of 100
    GameData::SetHighestScore(100);
    GameData::SetHighestScore(99.5);
    EXPECT_EQ(Preferences::GetString("highestScore"), "1e2");
    GameData::SetHighestScore(100.5);
    EXPECT_EQ(GameData::GetHighestScore(), 100.5);
    GameData::SetHighestScore(0);
    EXPECT_EQ(GameData::GetHighestScore(), 100.5);
}

TEST_F(GameDataTest, BestScoreIgnoresTheProcessLocale) {
    // The new locale owns the facet and deletes it, so it is not freed here.
    std::locale oldGlobal =
        std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
    // Copied into a string because a later `setlocale` call may overwrite the buffer it returned.
    std::string oldC = std::setlocale(LC_ALL, nullptr);
    // Where a German locale is installed, the C functions get commas too.
    bool cLocale = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    GameData::SetHighestScore(1234.5);
    std::string stored = Preferences::GetString("highestScore");
    double read = GameData::GetHighestScore();
    // Planted with a dot, so that the reading side is tested without relying on what was written
    // above. A reader that expects a comma would stop at 2.
    Preferences::SetString("highestScore", "2.75");
    double dotted = GameData::GetHighestScore();
    // Both locales go back before the first check, so failure messages and later tests do not run
    // under the changed ones.
    std::setlocale(LC_ALL, oldC.c_str());
    std::locale::global(oldGlobal);

    EXPECT_EQ(stored, "1234.5") << (cLocale ? "with de_DE" : "without de_DE");
    EXPECT_EQ(read, 1234.5);
    EXPECT_EQ(dotted, 2.75);
}

TEST_F(GameDataTest, BestScoreThatIsNotANumberReadsAsZero) {
    // "nan" and "inf" parse, but a best of NaN is never beaten and one of
    // infinity always wins: either would freeze the best for ever.
    for (const char* text : {"abc", "", "1,5", "12abc", " 3", "nan", "inf", "-inf", "-8"}) {
        SCOPED_TRACE(text);
        // Reset for each text, so the warning has to come from this one.
        engine::Log::Reset();
        Preferences::SetString("highestScore", text);
        EXPECT_EQ(GameData::GetHighestScore(), 0.0);
        EXPECT_TRUE(LoggedWarning());
        // The unusable best counts as 0, so 12 beats it and replaces the bad text.
        GameData::SetHighestScore(12);
        EXPECT_EQ(GameData::GetHighestScore(), 12.0) << "a new best is kept";
    }
    Preferences::SetInt("highestScore", 77);  // wrong type reads as the default "0"
    EXPECT_EQ(GameData::GetHighestScore(), 0.0);
    // Goes straight to the write with no read in between, so the setter itself has to cope with
    // the bad text.
    Preferences::SetString("highestScore", "junk");
    GameData::SetHighestScore(5);
    EXPECT_EQ(Preferences::GetString("highestScore"), "5");
}

TEST_F(GameDataTest, EmptyBoardTextMeansNoSave) {
    GameData::SaveGame("{\"cubes\":[]}");
    EXPECT_TRUE(GameData::HasSaveGame());
    EXPECT_EQ(GameData::GetGameData(), "{\"cubes\":[]}");
    // Storing an empty text keeps the key, while `ClearSaveGame` below removes it; both count as
    // having no saved game.
    GameData::SaveGame("");
    EXPECT_FALSE(GameData::HasSaveGame());
    EXPECT_TRUE(Preferences::HasKey("gameData"));
    GameData::SaveGame("x");
    GameData::ClearSaveGame();
    EXPECT_FALSE(GameData::HasSaveGame());
    EXPECT_FALSE(Preferences::HasKey("gameData"));
}
