#pragma once
/// Push messaging. `FirebaseMessaging` subscribes to the messaging service
/// through the readiness gate, keeps the last token in memory and relays the
/// service's events to its listener lists (nothing in the game listens).
/// `CrashlyticsInit` runs its own dependency check and writes received
/// tokens (not the token itself) and messages to the log.
///
/// The service's events arrive on worker threads: the token and the lists
/// are behind one lock.

#include <functional>
#include <string>

#include "engine/object.h"
#include "platform/firebase.h"

namespace pellix {

class FirebaseMessaging : public engine::Component {
public:
    using TokenListener = std::function<void(const platform::firebase::TokenReceivedEventArgs&)>;
    using MessageListener = std::function<void(const platform::firebase::MessageReceivedEventArgs&)>;

    /// The last token received; empty until one arrives.
    static std::string FirebaseMessagingToken();
    static void SetFirebaseMessagingToken(std::string token);
    static void AddTokenReceivedListener(TokenListener listener);
    static void AddMessageReceivedListener(MessageListener listener);

    void Start() override;
    static void Reset();

private:
    static void OnTokenReceived(const platform::firebase::TokenReceivedEventArgs& e);
    static void OnMessageReceived(const platform::firebase::MessageReceivedEventArgs& e);
};

class CrashlyticsInit : public engine::Component {
public:
    void Start() override;
};

}  // namespace pellix
