#pragma once
// A tiny HTTP server on 127.0.0.1 for remote configuration fetches: it
// answers GET /config with the body given, or holds the request until it is
// torn down (a fetch that never ends).

#include <httplib.h>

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
