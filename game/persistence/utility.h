#pragma once
/// Per-run values the save files depend on: where they live and the device
/// identifier their scramble key comes from.

#include <string>

namespace pellix {

class Utility {
public:
    /// The engine's persistent data folder followed by "/". Fetched on first
    /// use and kept for the rest of the run.
    static std::string GetSavePath();
    /// The device's unique identifier as the engine reports it. Fetched on first
    /// use and kept for the rest of the run (an empty answer is asked again).
    static std::string GetUDID();
    /// Forgets both cached values (tests that switch data folders).
    static void ClearCache();
};

}  // namespace pellix
