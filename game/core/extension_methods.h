#pragma once

#include <string>

#include "engine/math.h"
#include "game/core/panel_animations.h"

namespace pellix {

/// Shared helpers: number texts and angles here, the panel animations and UI
/// helpers in the base.
class ExtensionMethods : public PanelAnimations {
public:
    /// Compact number text of cubes, HUD and prompts: full digits below
    /// 10^offset, otherwise the integer part and a suffix per factor 1000
    /// (K, M, B, T, a … z, aa … ad), and scientific form past the table.
    static std::string ConvertToSmallText(double value, int offset);
    /// Squares a roll to the nearest quarter turn: z becomes fmod(z, 90),
    /// less 90 when above 45. x and y are kept.
    static engine::Vec3 ConvertToRightAngle(engine::Vec3 angle);
    /// a + (b − a) · clamp(t, 0, 1).
    static double Lerp(double a, double b, float t);
    /// 2^(index + 1), the number a cube of that index shows.
    static double ValueOfIndex(int index);
};

}  // namespace pellix
