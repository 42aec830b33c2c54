#pragma once
/// A stand-in for the in-app review client. Requesting a review ticket and
/// launching the review with it each complete, or fail, as configured. On
/// this machine a launched review writes "in-app review shown" to the log.
/// Main thread.

#include <memory>
#include <optional>
#include <string>

namespace platform {

struct ReviewInfo {
    std::string ticket;
};

/// An operation that completes later; poll `isDone` once a frame.
template <typename T>
struct ReviewOperation {
    bool isDone = false;
    /// Empty on success.
    std::string error;
    std::optional<T> result;
};

struct Unit {};

class ReviewManager {
public:
    std::shared_ptr<ReviewOperation<ReviewInfo>> RequestReviewFlow();
    std::shared_ptr<ReviewOperation<Unit>> LaunchReviewFlow(const ReviewInfo& info);

    static void SetRequestSucceeds(bool succeeds);
    static void SetLaunchSucceeds(bool succeeds);
    static void Reset();
};

}  // namespace platform
