#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>

#include "engine/app_paths.h"
#include "engine/json_read.h"
#include "engine/file_io.h"
#include "engine/log.h"
#include "platform/firebase.h"
#include "platform/tasks.h"
#include "platform/http_get.h"

namespace platform::firebase {

namespace {
using Values = std::map<std::string, nlohmann::json>;

std::mutex g_mutex;
std::string g_source;
std::chrono::milliseconds g_timeout{5000};
Values g_defaults;
Values g_fetched;
Values g_active;
bool g_activeLoaded = false;
std::string g_lastError;

/// A configuration of two numbers is tiny; a larger answer is not one.
constexpr size_t kMaxBody = 1 << 20;
constexpr std::chrono::milliseconds kDeadlineGrace{250};

std::string ActivePath() { return engine::AppPaths::PersistentDataPath() + "/" + RemoteConfig::kActiveFile; }

bool ParseValues(const std::string& text, Values& out, std::string& error) {
    std::string why;
    std::optional<nlohmann::json> parsed = engine::json::Parse(text, why);
    if (!parsed) {
        error = "the answer is " + why;
        return false;
    }
    const nlohmann::json& j = *parsed;
    if (!j.is_object()) {
        error = "the answer is not a JSON object of keys and values";
        return false;
    }
    out.clear();
    for (auto it = j.begin(); it != j.end(); ++it) out[it.key()] = it.value();
    return true;
}

void LoadActiveLocked() {
    if (g_activeLoaded) return;
    g_activeLoaded = true;
    std::string error;
    bool missing = false;
    std::optional<std::string> text = engine::FileIO::ReadFile(ActivePath(), error, &missing);
    if (!text) {
        if (!missing) engine::Log::Warning("remote config: cannot read the stored values: " + error);
        return;
    }
    if (!ParseValues(*text, g_active, error)) {
        g_active.clear();
        engine::Log::Warning("remote config: ignoring the stored values of " + ActivePath() + ": " + error);
    }
}

/// One fetch under way, which `AbandonFetches` can end at any moment (even
/// before its worker has started: the wake-up stays set).
std::mutex g_fetchesMutex;
struct Fetch;
std::set<Fetch*> g_fetches;
struct Fetch {
    http::WakeUp wake;
    std::mutex mutex;
    std::condition_variable changed;
    bool ended = false, abandoned = false;
    std::atomic<bool> delivered{false};
    Fetch() {
        std::lock_guard lock(g_fetchesMutex);
        g_fetches.insert(this);
    }
    ~Fetch() {
        std::lock_guard lock(g_fetchesMutex);
        g_fetches.erase(this);
    }
    Fetch(const Fetch&) = delete;
    Fetch& operator=(const Fetch&) = delete;
};

bool FetchFile(const std::string& path, std::string& body, std::string& error) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "no readable file '" + path + "'";
        return false;
    }
    std::optional<std::string> text = engine::FileIO::ReadFile(path, error, nullptr, kMaxBody);
    if (!text) return false;
    body = std::move(*text);
    return true;
}
}  // namespace

void RemoteConfig::SetSource(std::string source) {
    std::lock_guard lock(g_mutex);
    g_source = std::move(source);
}

void RemoteConfig::SetFetchTimeout(std::chrono::milliseconds timeout) {
    std::lock_guard lock(g_mutex);
    g_timeout = timeout;
}

void RemoteConfig::SetDefaults(const std::map<std::string, nlohmann::json>& defaults) {
    std::lock_guard lock(g_mutex);
    g_defaults = defaults;
}

void RemoteConfig::FetchAsync(std::chrono::seconds /*cacheExpiration*/, std::function<void(FetchStatus)> done) {
    std::string source;
    std::chrono::milliseconds timeout;
    {
        std::lock_guard lock(g_mutex);
        source = g_source;
        timeout = g_timeout;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto fetch = std::make_shared<Fetch>();
    auto deliver = std::make_shared<std::function<void(FetchStatus)>>(std::move(done));
    // The worker itself keeps the deadline: its every wait ends at it, so
    // neither a timed-out nor an abandoned fetch leaves a thread behind.
    Tasks::Run([fetch, deliver, source, timeout, deadline] {
        std::string body, error;
        bool ok = false;
        if (source.empty()) {
            error = "no remote configuration source";
        } else if (source.rfind("http://", 0) == 0) {
            switch (http::Get(source, deadline, fetch->wake, kMaxBody, body, error)) {
                case http::Outcome::Ok: ok = true; break;
                case http::Outcome::Failed: break;
                case http::Outcome::TimedOut:
                    error = "timed out after " + std::to_string(timeout.count()) + " ms";
                    break;
                case http::Outcome::Woken: error = "abandoned: the game is closing"; break;
            }
        } else if (source.find("://") != std::string::npos) {
            error = "unsupported address '" + source + "' (a file or an http:// address)";
        } else {
            ok = FetchFile(source, body, error);
        }
        Values values;
        if (ok) ok = ParseValues(body, values, error);
        {
            std::lock_guard lock(fetch->mutex);
            fetch->ended = true;
        }
        fetch->changed.notify_all();
        if (fetch->delivered.exchange(true)) return;  // the deadline answered first
        {
            std::lock_guard lock(g_mutex);
            g_lastError = ok ? "" : error;
            if (ok) g_fetched = std::move(values);
        }
        (*deliver)(ok ? FetchStatus::Success : FetchStatus::Failure);
    });

    // Only the system's name lookup can outlast the deadline; the loading
    // screen must not wait on it. A little grace lets the worker say first.
    Tasks::Run([fetch, deliver, timeout, deadline] {
        std::unique_lock lock(fetch->mutex);
        if (fetch->changed.wait_until(lock, deadline + kDeadlineGrace,
                                      [&] { return fetch->ended || fetch->abandoned; }))
            return;
        lock.unlock();
        if (fetch->delivered.exchange(true)) return;
        {
            std::lock_guard g(g_mutex);
            g_lastError = "timed out after " + std::to_string(timeout.count()) + " ms";
        }
        (*deliver)(FetchStatus::Failure);
    });
}

void RemoteConfig::AbandonFetches() {
    std::lock_guard lock(g_fetchesMutex);
    for (Fetch* f : g_fetches) {
        f->wake.Wake();
        {
            std::lock_guard g(f->mutex);
            f->abandoned = true;
        }
        f->changed.notify_all();
    }
}

bool RemoteConfig::Activate(const Check& check) {
    std::lock_guard lock(g_mutex);
    LoadActiveLocked();
    Values next = g_fetched;
    if (check) {
        int accepted = 0;
        std::string refused;
        for (auto it = next.begin(); it != next.end();) {
            std::string why = check(it->first, it->second);
            if (why.empty()) {
                ++accepted;
                ++it;
                continue;
            }
            refused += (refused.empty() ? "" : "; ") + it->first + ": " + why;
            if (auto old = g_active.find(it->first); old != g_active.end()) {
                it->second = old->second;
                ++it;
            } else {
                it = next.erase(it);
            }
        }
        if (accepted == 0) {
            engine::Log::Warning("remote config: the answer holds no usable value (" +
                                 (refused.empty() ? std::string("it is empty") : refused) +
                                 "); the values activated before stay");
            return false;
        }
        if (!refused.empty())
            engine::Log::Warning("remote config: refused " + refused + "; the value activated before stays");
    }
    g_active = std::move(next);
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [k, v] : g_active) j[k] = v;
    std::string error;
    if (engine::FileIO::WriteFileAtomically(ActivePath(), j.dump() + "\n", {}, error) ==
        engine::FileIO::WriteResult::Failed)
        engine::Log::Warning("remote config: cannot keep the activated values: " + error);
    return true;
}

std::optional<nlohmann::json> RemoteConfig::GetValue(const std::string& key) {
    std::lock_guard lock(g_mutex);
    LoadActiveLocked();
    if (auto it = g_active.find(key); it != g_active.end()) return it->second;
    if (auto it = g_defaults.find(key); it != g_defaults.end()) return it->second;
    return std::nullopt;
}

std::string RemoteConfig::LastFetchError() {
    std::lock_guard lock(g_mutex);
    return g_lastError;
}

void RemoteConfig::Reset() {
    std::lock_guard lock(g_mutex);
    g_source.clear();
    g_timeout = std::chrono::milliseconds(5000);
    g_defaults.clear();
    g_fetched.clear();
    g_active.clear();
    g_activeLoaded = false;
    g_lastError.clear();
}

}  // namespace platform::firebase
