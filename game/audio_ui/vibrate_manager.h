#pragma once
/// Haptic feedback, when the vibration switch (`GameData::GetIsVibrate`) is
/// on. The patterns are the device's impact patterns, never a plain
/// vibration in their place (engine `Haptics`: a game controller's rumble on
/// the desktop, a record of the request everywhere).

#include <string>
#include <vector>

#include "game/core/scene_singleton.h"

namespace pellix {

enum class HapticTypes { LightImpact, MediumImpact };

class VibrateManager : public SceneSingleton<VibrateManager> {
public:
    static const char* TypeName() { return "VibrateManager"; }

    /// Plays `type` when the vibration switch is on; otherwise nothing.
    void Haptic(HapticTypes type);

    /// Plays `type` whatever the switch says; for callers that check the
    /// switch themselves (`ButtonTapSound`).
    static void PlayPattern(HapticTypes type);
    /// Haptic(LightImpact) / Haptic(MediumImpact) on the scene's manager.
    static void LightImpact();
    static void MediumImpact();

    /// Patterns played since the last call ("LightImpact", "MediumImpact"),
    /// oldest first: what the runner's `state` reports as "haptics".
    static std::vector<std::string> TakeRequested();
    /// Patterns of each kind played since `Reset`.
    static int LightCount();
    static int MediumCount();
    static void Reset();
};

}  // namespace pellix
