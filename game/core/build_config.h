#pragma once
/// Values of the build's configuration (CMake: PELLIX_FEEDBACK_ADDRESS,
/// PROJECT_VERSION, PELLIX_ADS_APP_KEY).

namespace pellix::BuildConfig {

inline constexpr const char* kFeedbackAddress = PELLIX_FEEDBACK_ADDRESS;
inline constexpr const char* kProductName = "Pellix 3D";
inline constexpr const char* kVersion = PELLIX_VERSION;
/// The advertising status the feedback mail reports.
inline constexpr const char* kAdsStatus = "Enable";
/// The ads SDK's application key (CMake: PELLIX_ADS_APP_KEY).
inline constexpr const char* kAdsAppKey = PELLIX_ADS_APP_KEY;

}  // namespace pellix::BuildConfig
