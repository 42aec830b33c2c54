#pragma once
// A tiny HTTP server on 127.0.0.1 for remote configuration fetches: it
// answers GET /config with the body given, or holds the request until it is
// torn down (a fetch that never ends).

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace pellix::testing {

class LoopbackServer {
public:
    explicit LoopbackServer(std::string body, bool hang = false) : body_(std::move(body)), hang_(hang) {
        server_.Get("/config", [this](const httplib::Request&, httplib::Response& res) {
            if (hang_) {
                std::unique_lock lock(mutex_);
                released_.wait(lock, [this] { return stopping_; });
                return;
            }
            res.set_content(body_, "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~LoopbackServer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        released_.notify_all();
        server_.stop();
        thread_.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/config"; }

private:
    httplib::Server server_;
    std::string body_;
    bool hang_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool stopping_ = false;
};

}  // namespace pellix::testing

namespace pellix::testing {

/// A port on 127.0.0.1 whose accept queue is full: a connect to it is never
/// answered, as with a host that drops the first packet.
class StuckListener {
public:
    StuckListener() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t n = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &n);
        port_ = ntohs(a.sin_port);
        ::listen(listener_, 0);
        // Linux queues backlog + 1 connections; this one fills the queue.
        filler_ = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(filler_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    ~StuckListener() {
        ::close(filler_);
        ::close(listener_);
    }
    StuckListener(const StuckListener&) = delete;
    StuckListener& operator=(const StuckListener&) = delete;
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/config"; }

private:
    int listener_ = -1, filler_ = -1;
    int port_ = 0;
};

}  // namespace pellix::testing
