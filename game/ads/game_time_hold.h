#pragma once
/// Game time stands still while an advert runs or the loading overlay covers
/// the screen, as it does while a pop-up is open. The ads code says when it
/// holds time here, and only here, so the time scale is worked out in one place.

namespace pellix {

enum class TimeHolder { Advert = 0, LoadingOverlay = 1 };

class GameTimeHold {
public:
    /// Sets or releases one hold and applies the time scale: 0 while any hold
    /// or any pop-up holds time, else 1. Main thread only.
    static void Set(TimeHolder holder, bool held);
    static bool IsHeld(TimeHolder holder);
    static void Reset();
};

}  // namespace pellix
