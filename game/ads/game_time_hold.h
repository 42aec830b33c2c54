#pragma once
/// Game time stands still while an advert runs or the loading overlay covers
/// the screen, as it does while a pop-up is open. The ads code says when it
/// holds time here, and only here; the screen state machine, which owns the
/// time scale, works it out from every hold.

namespace pellix {

enum class TimeHolder { Advert = 0, LoadingOverlay = 1 };

class GameTimeHold {
public:
    /// Sets or releases one hold: time runs again only when nothing else (a
    /// pop-up, the other hold) holds it. Main thread only.
    static void Set(TimeHolder holder, bool held);
    static bool IsHeld(TimeHolder holder);

    /// The keeper of game time: the screen state machine, which sits above
    /// the ads, so the composition hands it in. Unset, a hold goes nowhere
    /// and nothing is held.
    struct Keeper {
        void (*hold)(const char* holder, bool held) = nullptr;
        bool (*isHeld)(const char* holder) = nullptr;
    };
    static void SetKeeper(Keeper keeper);
};

}  // namespace pellix
