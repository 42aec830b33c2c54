#pragma once
/// The Firebase Analytics sink. It starts through the readiness gate and
/// drops every event until Firebase is ready; nothing is queued or replayed.
/// Parameters go out by kind: text stays text, whole numbers become 64-bit
/// integers, other numbers doubles, anything else its JSON text.

#include <atomic>
#include <memory>

#include "game/services/ianalytic.h"

namespace pellix {

class FirebaseAnalytics : public IAnalytic {
public:
    /// The device identifier the analytics user id is set to.
    std::string mUDID;

    bool InitSuccess() const override { return initSuccess_->load(); }
    void SetInitSuccess(bool value) override { initSuccess_->store(value); }
    void Init(const std::vector<std::string>& args) override;
    void TrackEvent(const std::string& eventName) override;
    void TrackEvent(const std::string& eventName, const Parameters& parameters) override;
    void ApplicationOnPause(bool) override {}

private:
    // Shared with the readiness callback, which may run on the worker after this sink is gone.
    std::shared_ptr<std::atomic<bool>> initSuccess_ = std::make_shared<std::atomic<bool>>(false);
};

/// The publisher's kit sink: every event and its parameters, as they are.
class VantorAnalytics : public IAnalytic {
public:
    bool InitSuccess() const override { return initSuccess_; }
    void SetInitSuccess(bool value) override { initSuccess_ = value; }
    void Init(const std::vector<std::string>&) override {}
    void TrackEvent(const std::string& eventName) override;
    void TrackEvent(const std::string& eventName, const Parameters& parameters) override;
    void ApplicationOnPause(bool) override {}

private:
    bool initSuccess_ = false;
};

}  // namespace pellix
