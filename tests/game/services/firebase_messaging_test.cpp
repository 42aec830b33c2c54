// Push messaging once Firebase is ready: the token is kept, and tokens and
// messages reach the log and the listeners.

#include <gtest/gtest.h>

#include "game/services/firebase_messaging.h"
#include "platform/firebase.h"
#include "services_fixture.h"

namespace pellix::testing {
namespace {

TEST_F(ServicesTest, MessagingKeepsTheTokenAndRelaysMessagesOnceFirebaseIsReady) {
    Boot();
    EXPECT_TRUE(FirebaseMessaging::FirebaseMessagingToken().empty());
    Frames(1);
    Settle();
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(FirebaseMessaging::FirebaseMessagingToken().rfind("desktop:", 0), 0u);
    EXPECT_TRUE(engine::Log::Contains("Received Registration Token"));
    EXPECT_FALSE(engine::Log::Contains(FirebaseMessaging::FirebaseMessagingToken())) << "the token stays out of the log";

    std::string from;
    FirebaseMessaging::AddMessageReceivedListener([&](const auto& m) { from = m.From; });
    // No frame runs between the delivery and the check, so the listener must be called within this
    // call.
    platform::firebase::Messaging::DeliverMessage({"studio", {{"k", "v"}}});
    EXPECT_EQ(from, "studio");
    EXPECT_TRUE(engine::Log::Contains("Received a new message from: studio"));
}

TEST_F(ServicesTest, WithoutFirebaseNoTokenArrives) {
    // Set before Boot, so that the dependency check finds Firebase missing from the start.
    options.platform.dependencyStatus = platform::firebase::DependencyStatus::UnavailableMissing;
    Boot();
    Frames(1);
    Settle();
    // The same frame and Settle bring a token in the test above, so an empty one here does not
    // come from looking too early.
    EXPECT_TRUE(FirebaseMessaging::FirebaseMessagingToken().empty());
    EXPECT_FALSE(engine::Log::Contains("Received Registration Token"));
}

}  // namespace
}  // namespace pellix::testing
