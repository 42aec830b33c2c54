#pragma once
/// A list of handlers that any thread may raise. Adding or removing a handler
/// waits for a raise in progress to end, so that once `Remove` returns the
/// handler is never called again and what it captured may go.

#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {

template <typename... Args>
class SdkEvent {
public:
    using Handler = std::function<void(Args...)>;
    using Id = std::uint64_t;

    Id Add(Handler h) {
        std::lock_guard lock(mutex_);
        handlers_.emplace_back(++next_, std::move(h));
        return next_;
    }
    void Remove(Id id) {
        std::lock_guard lock(mutex_);
        std::erase_if(handlers_, [id](const auto& e) { return e.first == id; });
    }
    bool HasListener() const {
        std::lock_guard lock(mutex_);
        return !handlers_.empty();
    }
    /// Calls every handler in the order they were added, on this thread.
    /// A handler must not add or remove handlers of the same event.
    void Raise(Args... args) const {
        std::lock_guard lock(mutex_);
        for (const auto& [id, h] : handlers_) h(args...);
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        handlers_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<Id, Handler>> handlers_;
    Id next_ = 0;
};

}  // namespace platform
