#pragma once
/// A plain-HTTP GET for the remote configuration stand-in that can be given
/// up at any moment: every wait (connect, send, receive) is a poll on the
/// socket and on a wake-up descriptor, bounded by the fetch's own deadline.
/// A library client cannot be interrupted while it connects, so closing the
/// game during a fetch stuck in connect had to wait that connect out.

#include <chrono>
#include <string>
#include <string_view>

namespace platform::http {

/// A descriptor that, once `Wake` is called, makes every wait of `Get` end.
class WakeUp {
public:
    WakeUp();
    ~WakeUp();
    WakeUp(const WakeUp&) = delete;
    WakeUp& operator=(const WakeUp&) = delete;
    void Wake();
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

enum class Outcome { Ok, Failed, TimedOut, Woken };

/// GETs `url` (http://host[:port][/path]) and puts the body of a 200 answer of
/// at most `maxBody` bytes into `body`. Anything else fails with the reason in
/// `error`. The name lookup is the system's and is not bounded.
Outcome Get(const std::string& url, std::chrono::steady_clock::time_point deadline, const WakeUp& wake,
            std::size_t maxBody, std::string& body, std::string& error);

/// The body of a whole HTTP/1.x answer `raw` (as read up to the close of the
/// connection), when its status is 200 and its body fits `maxBody`.
bool ParseResponse(std::string_view raw, std::size_t maxBody, std::string& body, std::string& error);

}  // namespace platform::http
