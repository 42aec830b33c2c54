#if PELLIX_THREADS
#include <httplib.h>
#else
#include <emscripten/eventloop.h>
#include <emscripten/fetch.h>
#endif
#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

#include "engine/app_paths.h"
#include "engine/json_read.h"
#include "engine/file_io.h"
#include "engine/log.h"
#include "platform/firebase.h"
#include "platform/tasks.h"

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

/// One fetch: who delivers the outcome first (the fetch or its deadline) wins.
struct Fetch {
    std::mutex mutex;
    std::condition_variable finished;
    bool ended = false;
    std::atomic<bool> delivered{false};
#if PELLIX_THREADS
    httplib::Client* client = nullptr;
#else
    emscripten_fetch_t* request = nullptr;
    long deadline = 0;
#endif
};

/// The fetch's outcome, unless its deadline answered first.
void Finish(Fetch& fetch, const std::function<void(FetchStatus)>& deliver, bool ok, Values values,
            const std::string& error) {
    if (fetch.delivered.exchange(true)) return;
    {
        std::lock_guard lock(g_mutex);
        g_lastError = ok ? "" : error;
        if (ok) g_fetched = std::move(values);
    }
    deliver(ok ? FetchStatus::Success : FetchStatus::Failure);
}

void TimedOut(Fetch& fetch, const std::function<void(FetchStatus)>& deliver, std::chrono::milliseconds timeout) {
    if (fetch.delivered.exchange(true)) return;
    {
        std::lock_guard g(g_mutex);
        g_lastError = "timed out after " + std::to_string(timeout.count()) + " ms";
    }
    deliver(FetchStatus::Failure);
}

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

#if PELLIX_THREADS
bool FetchHttp(const std::string& url, std::chrono::milliseconds timeout, Fetch& fetch, std::string& body,
               std::string& error) {
    const std::string scheme = "http://";
    std::string rest = url.substr(scheme.size());
    size_t slash = rest.find('/');
    std::string hostPort = rest.substr(0, slash);
    std::string path = slash == std::string::npos ? "/" : rest.substr(slash);
    if (hostPort.empty()) {
        error = "no host in '" + url + "'";
        return false;
    }
    httplib::Client client(scheme + hostPort);
    // The fetch's own deadline decides (and stops this client); these only
    // bound each step should that fail.
    const auto step = timeout + std::chrono::seconds(1);
    client.set_connection_timeout(step);
    client.set_read_timeout(step);
    client.set_write_timeout(step);
    {
        std::lock_guard lock(fetch.mutex);
        fetch.client = &client;
    }
    bool tooBig = false;
    auto res = client.Get(path, [&](const char* data, size_t length) {
        if (body.size() + length > kMaxBody) return !(tooBig = true);
        body.append(data, length);
        return true;
    });
    {
        std::lock_guard lock(fetch.mutex);
        fetch.client = nullptr;
    }
    if (tooBig) {
        error = "the answer is larger than " + std::to_string(kMaxBody) + " bytes";
        return false;
    }
    if (!res) {
        error = "request failed: " + httplib::to_string(res.error());
        return false;
    }
    if (res->status != 200) {
        error = "the server answered " + std::to_string(res->status);
        return false;
    }
    return true;
}
#else
/// The browser's fetch, on the main loop: its answer and the deadline's
/// timer are both events of the page, and the first of them decides.
struct BrowserFetch {
    std::shared_ptr<Fetch> fetch;
    std::shared_ptr<std::function<void(FetchStatus)>> deliver;
    std::chrono::milliseconds timeout;
    bool answered = false;
    bool deadlinePassed = false;
};

void BrowserFetchEnded(emscripten_fetch_t* request) {
    auto* bf = static_cast<BrowserFetch*>(request->userData);
    bool ok = request->status == 200;
    std::string body, error;
    if (!ok)
        error = request->status == 0 ? std::string("request failed: ") + request->statusText
                                      : "the server answered " + std::to_string(request->status);
    else if (request->numBytes > kMaxBody) {
        ok = false;
        error = "the answer is larger than " + std::to_string(kMaxBody) + " bytes";
    } else {
        body.assign(request->data, static_cast<size_t>(request->numBytes));
    }
    bf->fetch->request = nullptr;
    emscripten_fetch_close(request);
    emscripten_clear_timeout(bf->fetch->deadline);
    Values values;
    if (ok) ok = ParseValues(body, values, error);
    Finish(*bf->fetch, *bf->deliver, ok, std::move(values), error);
    delete bf;
}

void BrowserFetchDeadline(void* data) {
    auto* bf = static_cast<BrowserFetch*>(data);
    // Closing a fetch in flight aborts it; its callbacks then never come.
    if (emscripten_fetch_t* request = std::exchange(bf->fetch->request, nullptr)) emscripten_fetch_close(request);
    TimedOut(*bf->fetch, *bf->deliver, bf->timeout);
    delete bf;
}

void StartBrowserFetch(const std::string& url, std::chrono::milliseconds timeout, std::shared_ptr<Fetch> fetch,
                       std::shared_ptr<std::function<void(FetchStatus)>> deliver) {
    auto* bf = new BrowserFetch{fetch, deliver, timeout};
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.onsuccess = BrowserFetchEnded;
    attr.onerror = BrowserFetchEnded;
    attr.userData = bf;
    fetch->deadline = emscripten_set_timeout(BrowserFetchDeadline, static_cast<double>(timeout.count()), bf);
    fetch->request = emscripten_fetch(&attr, url.c_str());
}
#endif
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
    auto fetch = std::make_shared<Fetch>();
    auto deliver = std::make_shared<std::function<void(FetchStatus)>>(std::move(done));

#if !PELLIX_THREADS
    if (source.rfind("http://", 0) == 0 || source.rfind("https://", 0) == 0) {
        // Started from the main loop, as a worker would start it.
        Tasks::Run([fetch, deliver, source, timeout] { StartBrowserFetch(source, timeout, fetch, deliver); });
        return;
    }
#endif
    Tasks::Run([fetch, deliver, source, timeout] {
        std::string body, error;
        bool ok = false;
#if !PELLIX_THREADS
        (void)timeout;  // the browser's fetch has its own deadline
#endif
        if (source.empty()) {
            error = "no remote configuration source";
#if PELLIX_THREADS
        } else if (source.rfind("http://", 0) == 0) {
            ok = FetchHttp(source, timeout, *fetch, body, error);
#endif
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
        fetch->finished.notify_all();
        Finish(*fetch, *deliver, ok, std::move(values), error);
    });

    // A fetch that never ends counts as failed once its time is up.
    Tasks::Run([fetch, deliver, timeout] {
        std::unique_lock lock(fetch->mutex);
        if (fetch->finished.wait_for(lock, timeout, [&] { return fetch->ended; })) return;
#if PELLIX_THREADS
        if (fetch->client) fetch->client->stop();
#endif
        lock.unlock();
        TimedOut(*fetch, *deliver, timeout);
    });
}

bool RemoteConfig::Activate() {
    std::lock_guard lock(g_mutex);
    LoadActiveLocked();
    g_active = g_fetched;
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
