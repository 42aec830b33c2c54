#pragma once
/// Whether the next return to the foreground follows the player's own leaving
/// (true) or the game's sending them out: an advert, the leaderboard screen
/// (false). Starts true with the program. Main thread only.

namespace pellix {

class GameEventLog {
public:
    static inline bool sessionFlag = true;
    static void Reset() { sessionFlag = true; }
};

}  // namespace pellix
