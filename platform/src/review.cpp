/*
 * Simulates the two steps of an in-app review: a request yields a ticket, and a launch needs one
 * that isn't empty. Both return operations that are already done, holding a result or an error as
 * the flags dictate.
 */
#include "platform/review.h"

#include "engine/log.h"

namespace platform {
namespace {
bool g_requestSucceeds = true;
bool g_launchSucceeds = true;
// Reset leaves this counter alone, so tickets stay distinct across resets: after "review-1" comes
// "review-2".
int g_tickets = 0;
}  // namespace

std::shared_ptr<ReviewOperation<ReviewInfo>> ReviewManager::RequestReviewFlow() {
    auto op = std::make_shared<ReviewOperation<ReviewInfo>>();
    op->isDone = true;
    if (g_requestSucceeds) op->result = ReviewInfo{"review-" + std::to_string(++g_tickets)};
    else op->error = "the review service is not available";
    return op;
}

std::shared_ptr<ReviewOperation<Unit>> ReviewManager::LaunchReviewFlow(const ReviewInfo& info) {
    auto op = std::make_shared<ReviewOperation<Unit>>();
    op->isDone = true;
    if (g_launchSucceeds && !info.ticket.empty()) {
        op->result = Unit{};
        engine::Log::Info("in-app review shown");
    } else {
        op->error = "the review could not be launched";
    }
    return op;
}

void ReviewManager::SetRequestSucceeds(bool succeeds) { g_requestSucceeds = succeeds; }
void ReviewManager::SetLaunchSucceeds(bool succeeds) { g_launchSucceeds = succeeds; }
void ReviewManager::Reset() {
    g_requestSucceeds = true;
    g_launchSucceeds = true;
}

}  // namespace platform
