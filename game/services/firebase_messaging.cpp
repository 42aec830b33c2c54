/*
 * Relays messaging events to listeners and, separately, logs them. FirebaseMessaging subscribes
 * its static handlers once the readiness gate opens; each handler copies its listener list under
 * `g_messagingMutex` and calls the copies after letting go of it. The token and the lists sit at
 * namespace scope, so they are shared between component instances and outlive them.
 * CrashlyticsInit uses neither the gate nor this state.
 */
#include "game/services/firebase_messaging.h"

#include <mutex>
#include <vector>

#include "engine/log.h"
#include "game/services/firebase_instance.h"

namespace pellix {

namespace fb = platform::firebase;

namespace {
std::mutex g_messagingMutex;
std::string g_token;
std::vector<FirebaseMessaging::TokenListener> EventOnTokenReceived;
std::vector<FirebaseMessaging::MessageListener> EventOnMessageReceived;
}  // namespace

std::string FirebaseMessaging::FirebaseMessagingToken() {
    std::lock_guard lock(g_messagingMutex);
    return g_token;
}

void FirebaseMessaging::SetFirebaseMessagingToken(std::string token) {
    std::lock_guard lock(g_messagingMutex);
    g_token = std::move(token);
}

void FirebaseMessaging::AddTokenReceivedListener(TokenListener listener) {
    std::lock_guard lock(g_messagingMutex);
    EventOnTokenReceived.push_back(std::move(listener));
}

void FirebaseMessaging::AddMessageReceivedListener(MessageListener listener) {
    std::lock_guard lock(g_messagingMutex);
    EventOnMessageReceived.push_back(std::move(listener));
}

void FirebaseMessaging::Start() {
    // The callback captures nothing and subscribes static functions, so it does not depend on this
    // component still existing when Firebase becomes ready.
    FirebaseInstance::ChecAndTryInit([] {
        fb::Messaging::SubscribeTokenReceived(&FirebaseMessaging::OnTokenReceived);
        fb::Messaging::SubscribeMessageReceived(&FirebaseMessaging::OnMessageReceived);
    });
}

void FirebaseMessaging::OnTokenReceived(const fb::TokenReceivedEventArgs& e) {
    std::vector<TokenListener> listeners;
    {
        std::lock_guard lock(g_messagingMutex);
        // Stored before the listeners run, so one that asks for the token no longer gets the
        // previous one.
        g_token = e.Token;
        // Working on a copy lets a listener read the token or add another listener without locking
        // the mutex twice. A listener added during the calls is first called for the next event.
        listeners = EventOnTokenReceived;
    }
    for (auto& l : listeners) l(e);
}

void FirebaseMessaging::OnMessageReceived(const fb::MessageReceivedEventArgs& e) {
    std::vector<MessageListener> listeners;
    {
        std::lock_guard lock(g_messagingMutex);
        listeners = EventOnMessageReceived;
    }
    for (auto& l : listeners) l(e);
}

// Clears only the token and the lists. Subscriptions already made stay, so a later event can fill
// the token again.
void FirebaseMessaging::Reset() {
    std::lock_guard lock(g_messagingMutex);
    g_token.clear();
    EventOnTokenReceived.clear();
    EventOnMessageReceived.clear();
}

void CrashlyticsInit::Start() {
    // The outcome stays local: success here does not set the gate's instance or run its waiting
    // callbacks.
    fb::FirebaseApp::CheckAndFixDependenciesAsync([](fb::DependencyStatus status) {
        if (status != fb::DependencyStatus::Available) {
            engine::Log::Error(std::string("Could not resolve all Firebase dependencies: ") + fb::ToString(status));
            return;
        }
        fb::FirebaseApp::DefaultInstance();
        fb::Messaging::SubscribeTokenReceived(
            [](const fb::TokenReceivedEventArgs&) { engine::Log::Info("Received Registration Token"); });
        fb::Messaging::SubscribeMessageReceived([](const fb::MessageReceivedEventArgs& e) {
            engine::Log::Info("Received a new message from: " + e.From);
        });
    });
}

}  // namespace pellix
