#pragma once
/// Timing and reward constants shared by the screens.

namespace pellix {

struct ScreenConstant {
    /// Seconds of a screen's opening animation and opening wait, and of its
    /// closing wait.
    static constexpr float DEFAULT_UI_ANIMATION_DURATION = 0.4f;
    static constexpr float DEFAULT_BACKGROUND_OPACITY = 1.0f;
    static constexpr float SETTING_ANIM_IN_DURATION = 0.6f;
    static constexpr float SETTIMG_ANIM_OUT_DURATION = 0.3f;
    /// Coins one completed free-coin video gives.
    static constexpr int VIDEO_COIN = 100;
};

}  // namespace pellix
