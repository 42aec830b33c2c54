#pragma once
/// Values of the build's configuration (CMake: PELLIX_FEEDBACK_ADDRESS,
/// PROJECT_VERSION, PELLIX_ADS_APP_KEY, PELLIX_APPLICATION_ID, PELLIX_STORE_HOST
/// and the two PELLIX_LEADERBOARD_* identifiers).

#include <string>

namespace pellix::BuildConfig {

inline constexpr const char* kFeedbackAddress = PELLIX_FEEDBACK_ADDRESS;
inline constexpr const char* kProductName = "Pellix 3D";
inline constexpr const char* kVersion = PELLIX_VERSION;
/// The advertising status the feedback mail reports.
inline constexpr const char* kAdsStatus = "Enable";
/// The ads SDK's application key (CMake: PELLIX_ADS_APP_KEY).
inline constexpr const char* kAdsAppKey = PELLIX_ADS_APP_KEY;
/// The package name the store knows the game by.
inline constexpr const char* kApplicationId = PELLIX_APPLICATION_ID;
/// Scheme and host of the store's application pages.
inline constexpr const char* kStoreHost = PELLIX_STORE_HOST;
/// Play Games leaderboards: the best score, and the highest block index.
inline constexpr const char* kLeaderboardBestScore = PELLIX_LEADERBOARD_BEST_SCORE;
inline constexpr const char* kLeaderboardHighestIndex = PELLIX_LEADERBOARD_HIGHEST_INDEX;

}  // namespace pellix::BuildConfig
