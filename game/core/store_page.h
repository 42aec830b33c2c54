#pragma once
/// The game's page in the store, and the mark ("rate" in the progress store,
/// 1) that a rating prompt sent the player there. Kept below the services so
/// that the services door's own defaults rate the same way the rating
/// controller does. Main thread.

#include <string>

namespace pellix {

class StorePage {
public:
    static constexpr const char* kRateKey = "rate";
    static constexpr const char* kPath = "/store/apps/details?id={0}";

    /// The store page of this application (build configuration).
    static std::string Url();
    /// Opens the store page.
    static void Open();
    static bool IsRated();
    /// Opens the store page (every time) and, the first time, stores the mark.
    static void Rate();
};

}  // namespace pellix
