#pragma once
/// Haptic feedback of the device. Phones have impact patterns; the desktop
/// has the rumble motors of a game controller, used when one is connected and
/// `UseControllers(true)` was called (the window does). Every request is
/// recorded, delivered or not, so that headless runs and tests can see what
/// would have been felt. Main thread only.

#include <string>
#include <vector>

namespace engine {

enum class ImpactStyle { Light, Medium };

class Haptics {
public:
    /// Plays one impact. True when a motor was driven.
    static bool Impact(ImpactStyle style);
    /// On: impacts rumble the first connected game controller. Off (the
    /// default, and headless): they are only recorded.
    static void UseControllers(bool on);

    /// Impacts requested since the last call, oldest first.
    static std::vector<ImpactStyle> TakeRecorded();
    /// Impacts of that style since `Reset`, taken or not.
    static int Count(ImpactStyle style);
    /// Forgets the record and the counts, and lets go of a controller.
    static void Reset();
};

}  // namespace engine
