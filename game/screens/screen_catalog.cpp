/*
 * Holds a fixed table of screen names, each with a flag and the names of its tap handlers, and
 * answers lookups on it. Both lookups go through the one table that All builds on its first call.
 * Names are compared exactly, so the spelling of a handler in the table is its key, however odd it
 * looks.
 */
#include "game/screens/screen_catalog.h"

#include <algorithm>

namespace pellix {

const std::vector<ScreenEntry>& ScreenCatalog::All() {
    // Declared ahead of the table because the table's initialiser copies it into several entries.
    static const std::vector<std::string> kClose = {"OnCloseClicked"};
    // Const and never rebuilt, which is what lets Find hand out pointers into it that callers may
    // keep.
    static const std::vector<ScreenEntry> k = {
        {"Game", false,
         {"OnPauseClicked", "OnShopClicked", "OnButtonHammerClicked", "OnBoosterColorClicked",
          "OnPiggyBankClicked", "OnPiggyBankFreeCoinClicked"}},
        {"Home", true,
         {"OnPlayClick", "OnShopClicked", "OnFreeCoinClicked", "OnPiggyBankClick",
          "OnLeaderboardClicked", "OnEmailUsClicked"}},
        {"Pause", true,
         {"OnCloseClicked", "OnRestartClicked", "OnHomeClicked", "OnSoundClicked",
          "OnVibrateClicked", "MailUsClicked", "LeaderBoardClicked"}},
        {"PiggyBank", true, kClose},
        {"Leaderboard", true, kClose},
        {"Shop", true, {"OnCloseClicked", "OnFreevideoClicked"}},
        {"StartFrom", true, {"OnBoostFreeClicked", "OnCoinBoostClicked", "OnStartClicked"}},
        {"Continue", true,
         {"OnCoinContinueClicked", "OnVideoContinueClicked", "OnNothanksClicked", "OnShopClicked"}},
        {"GameOver", true,
         {"OnRestartClicked", "OnFreeCoinClickde", "OnRateClicked", "OnPiggyPackClicked",
          "OnLeaderboardClicked"}},
        {"EndWithHighScore", true, {"OnClaimClicked", "OnClaimTripleClicked"}},
        {"Terminate", true, {"OnContinueClick"}},
        {"Compliment", true, {"OnNoThanksClicked", "OnMutipleClicked"}},
        {"Rating", true, {"OnRateClicked", "OnLaterClicked"}},
        {"BoosterHammer", true, kClose},
        {"BoosterHammerColor", true, {"OnActionClick", "OnCloseClicked"}},
        {"ShopHammer", true,
         {"OnPack1Clicked", "OnPack2Clicked", "OnFreeBoosterClicked", "OnCloseClick",
          "OnShopClicked"}},
        {"ShopHammerColor", true,
         {"OnPack1Clicked", "OnPack2Clicked", "OnFreeBoosterClicked", "OnCloseClick",
          "OnShopClicked"}},
    };
    return k;
}

// A linear scan that gives null for a name not in the table, so the result must be tested before
// use.
const ScreenEntry* ScreenCatalog::Find(const std::string& name) {
    for (const ScreenEntry& e : All())
        if (e.name == name) return &e;
    return nullptr;
}

// An unknown screen gives false just as an unknown handler does. For example, "OnCloseClick" is
// true for "ShopHammer" but false for "Shop", which lists "OnCloseClicked".
bool ScreenCatalog::HasHandler(const std::string& screen, const std::string& handler) {
    const ScreenEntry* e = Find(screen);
    return e && std::find(e->handlers.begin(), e->handlers.end(), handler) != e->handlers.end();
}

}  // namespace pellix
