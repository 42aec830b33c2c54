#pragma once
/// The player's lasting progress and settings: coins, best score, highest
/// block index, booster stocks, the music/sound/vibration switches, the
/// leaderboard sign-in memory, the foreground-return counter and the board
/// snapshot text. A stateless facade over `engine::Preferences`: every read
/// goes to the store and every write goes straight to it, so no two readers
/// ever disagree. The key strings are part of the stored format.
///
/// Main thread only.

#include <string>

namespace pellix {

class GameData {
public:
    /// True when the last finished leaderboard sign-in succeeded ("isLoginLB" == 1).
    static bool IsLoginedLB();
    static void LoginLB();
    static void NotLoginLB();

    /// Returns to the foreground on which the interstitial was tried ("session").
    /// The first-run hint is done: the player has shot a cube once.
    static bool ShotHintShown();
    static void SetShotHintShown();

    static int GetSessions();
    static void IncreaseSession();

    /// Switches read as on only when the stored integer is exactly 1; on when absent.
    static bool GetIsMusic();
    static bool GetIsSound();
    static bool GetIsVibrate();
    static void SetIsMusic(bool on);
    static void SetIsSound(bool on);
    static void SetIsViBrate(bool on);

    /// The coin balance ("diamond"), 0 when absent.
    static int GetGem();
    /// Adds `amount` (negative spends). No bounds here: callers check the
    /// balance first. A sum beyond the int range sticks at the range's end.
    static void IncreaseGem(int amount);

    /// The board snapshot text ("gameData"); "" means no saved board.
    static std::string GetGameData();
    /// Stores the text unchanged; "" forgets the board.
    static void SaveGame(const std::string& gameData);
    static bool HasSaveGame();
    static void ClearSaveGame();

    /// The highest block index ever reached ("highestIndex"), 0 when absent.
    static int HighestNumberIndex();
    /// Stores `index` only when it is above the stored one.
    static void OnHighestIndexChange(int index);

    /// The best score ("highestScore", kept as the shortest decimal text that
    /// reads back to the same double, whatever the process locale). Absent reads
    /// as 0; text that is not a number reads as 0 and logs a warning.
    static double GetHighestScore();
    /// Stores `score` only when it is above the stored best.
    static void SetHighestScore(double score);

    /// Colour hammers owned ("boosterColor"), 1 when absent.
    static int BoosterColorQuanlity();
    /// Adds `amount` (-1 uses one).
    static void IncreaseBoosterColorQuanlity(int amount);
    /// Hammers owned ("boosterHammer"), 1 when absent.
    static int BoosterHammerQuanlity();
    /// Adds `amount` (-1 uses one).
    static void IncreaseHammeQuanlity(int amount);
};

}  // namespace pellix
