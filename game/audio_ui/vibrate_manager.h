#pragma once
/// Haptic impulses. The desktop has no vibration motor: requests are counted
/// so that tests can see them, and otherwise do nothing.

namespace pellix {

class VibrateManager {
public:
    static void LightImpact();
    static void MediumImpact();
    static int LightCount();
    static int MediumCount();
    static void Reset();
};

}  // namespace pellix
