#pragma once
/// Settings of an ad network adapter, edited with the scene. Application keys
/// and unit identifiers are data, never written in code.

#include <string>

namespace pellix {

struct BaseAdapterConfig {
    virtual ~BaseAdapterConfig() = default;
    /// Seconds of game time before the first automatic banner request; the
    /// interstitial waits 2 s longer.
    float AdsFirstDelayTime = 10;
    /// Seconds; kept with the asset although nothing reads it.
    float AdsRequestInterval = 30;
};

struct IronSourceAdapterConfig : BaseAdapterConfig {
    struct PlatformConfig {
        std::string AppId;
    };
    PlatformConfig Android;
    PlatformConfig iOS;
    /// The phone build is an Android one.
    const PlatformConfig& Platform() const { return Android; }
};

}  // namespace pellix
