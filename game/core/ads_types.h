#pragma once
/// The kinds of advert, where the banner goes and how far a kind's load has got.

namespace pellix {

enum class AdsType { Banner = 0, Interstitial = 1, RewardedVideo = 2, NUM = 3 };

enum class BannerPosition { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };

enum class AdsLoadState { Idle = 0, Downloading = 1, Loaded = 2, Error = 3 };

inline const char* ToString(AdsType t) {
    switch (t) {
        case AdsType::Banner: return "Banner";
        case AdsType::Interstitial: return "Interstitial";
        case AdsType::RewardedVideo: return "RewardedVideo";
        case AdsType::NUM: return "NUM";
    }
    return "NUM";
}

inline const char* ToString(AdsLoadState s) {
    switch (s) {
        case AdsLoadState::Idle: return "Idle";
        case AdsLoadState::Downloading: return "Downloading";
        case AdsLoadState::Loaded: return "Loaded";
        case AdsLoadState::Error: return "Error";
    }
    return "Idle";
}

/// The height of the SDK's banner on a phone, layout px: what the ad network
/// draws and what the screens keep clear of.
inline constexpr float kBannerHeight = 150;

/// The banner sits at the top of the screen for these, at the bottom otherwise.
inline bool IsTopBanner(BannerPosition p) {
    return p == BannerPosition::Top || p == BannerPosition::TopLeft || p == BannerPosition::TopRight;
}

}  // namespace pellix
