/*
 * Fetches key/value settings as JSON from a file or a web address, and serves them once they are
 * activated. Values pass through three maps: a fetch fills g_fetched, Activate checks those and
 * moves them to g_active and to disk, and GetValue reads g_active, then the defaults. With
 * threads, a worker fetches while a second task watches the deadline; in the browser, page events
 * do both for web addresses. Either way an atomic flag in Fetch lets one outcome through to the
 * callback.
 */
#if PELLIX_THREADS
#include "platform/http_get.h"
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
#include <set>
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

// Guards the settings and values declared below, up to g_answer. It isn't recursive and is
// released before a fetch callback runs, so the callback can call Activate or GetValue.
std::mutex g_mutex;
std::string g_source;
std::chrono::milliseconds g_timeout{5000};
Values g_defaults;
// The last successful answer. GetValue doesn't see it until Activate; a failed fetch leaves it as
// it was.
Values g_fetched;
Values g_active;
bool g_activeLoaded = false;
std::string g_lastError;
FetchRecord g_lastFetch;
// When set, FetchAsync answers from this record and starts no task.
std::optional<FetchRecord> g_answer;

/// A configuration of two numbers is tiny; a larger answer is not one.
constexpr size_t kMaxBody = 1 << 20;
/// Lets a worker that keeps the deadline itself say why it ended first.
constexpr std::chrono::milliseconds kDeadlineGrace{250};

// Compact JSON text that ParseValues can read back. The replace handler matters: by default dump
// throws on invalid UTF-8, here such bytes become replacement characters.
std::string ValuesText(const Values& values) {
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [k, v] : values) j[k] = v;
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string ActivePath() { return engine::AppPaths::PersistentDataPath() + "/" + RemoteConfig::kActiveFile; }

// Touches out only once the text has proved to be a JSON object, so a failure leaves it unchanged
// and explains itself in error. An empty object succeeds with no values.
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

// Reads the values an earlier run activated. The caller must hold g_mutex.
void LoadActiveLocked() {
    if (g_activeLoaded) return;
    // Set before reading, so a missing or broken file is tried once and not on every GetValue.
    // Reset clears it.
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
/// `AbandonFetches` can end it at any moment, even before its worker started.
std::mutex g_fetchesMutex;
struct Fetch;
std::set<Fetch*> g_fetches;
struct Fetch {
    // Guards ended and abandoned, the two flags the deadline task waits on.
    std::mutex mutex;
    std::condition_variable finished;
    bool ended = false, abandoned = false;
    // Claimed with exchange: the first caller gets false and delivers, later ones get true and
    // must leave the shared state alone.
    std::atomic<bool> delivered{false};
#if PELLIX_THREADS
    http::WakeUp wake;
#else
    emscripten_fetch_t* request = nullptr;
    long deadline = 0;
#endif
    // Registers the fetch for AbandonFetches. The destructor takes the same mutex to remove it, so
    // the raw pointers in the set stay valid while AbandonFetches walks it.
    Fetch() {
        std::lock_guard lock(g_fetchesMutex);
        g_fetches.insert(this);
    }
    ~Fetch() {
        std::lock_guard lock(g_fetchesMutex);
        g_fetches.erase(this);
    }
    // The set holds this object's address, so a copy would go unregistered and yet erase its own
    // address on destruction.
    Fetch(const Fetch&) = delete;
    Fetch& operator=(const Fetch&) = delete;
};

/// The fetch's outcome, unless its deadline answered first.
void Finish(Fetch& fetch, const std::function<void(FetchStatus)>& deliver, bool ok, Values values,
            const std::string& error) {
    if (fetch.delivered.exchange(true)) return;
    {
        // The outcome is stored before deliver runs, so a callback that calls Activate finds the
        // new values. The lock ends with this block because that call takes it again.
        std::lock_guard lock(g_mutex);
        g_lastError = ok ? "" : error;
        g_lastFetch = ok ? FetchRecord{FetchRecord::Outcome::Fetched, ValuesText(values), ""}
                         : FetchRecord{FetchRecord::Outcome::Failed, "", error};
        if (ok) g_fetched = std::move(values);
    }
    deliver(ok ? FetchStatus::Success : FetchStatus::Failure);
}

// The deadline's counterpart to Finish: it claims the same flag, records the failure and leaves
// g_fetched alone.
void TimedOut(Fetch& fetch, const std::function<void(FetchStatus)>& deliver, std::chrono::milliseconds timeout) {
    if (fetch.delivered.exchange(true)) return;
    {
        std::lock_guard g(g_mutex);
        g_lastError = "timed out after " + std::to_string(timeout.count()) + " ms";
        g_lastFetch = {FetchRecord::Outcome::Failed, "", g_lastError};
    }
    deliver(FetchStatus::Failure);
}

bool FetchFile(const std::string& path, std::string& body, std::string& error) {
    struct stat st{};
    // Rejects directories and other things that aren't regular files before anything is read.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "no readable file '" + path + "'";
        return false;
    }
    std::optional<std::string> text = engine::FileIO::ReadFile(path, error, nullptr, kMaxBody);
    if (!text) return false;
    body = std::move(*text);
    return true;
}

#if !PELLIX_THREADS
/// The browser's fetch, on the main loop: its answer and the deadline's
/// timer are both events of the page, and the first of them decides.
struct BrowserFetch {
    std::shared_ptr<Fetch> fetch;
    std::shared_ptr<std::function<void(FetchStatus)>> deliver;
    std::chrono::milliseconds timeout;
    bool answered = false;
    bool deadlinePassed = false;
};

// Serves as both the success and the error callback, so the status decides. Status 0 means no HTTP
// answer came at all; any code other than 200 counts as a failure.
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
        // Copied now, because closing the request below frees its data.
        body.assign(request->data, static_cast<size_t>(request->numBytes));
    }
    bf->fetch->request = nullptr;
    emscripten_fetch_close(request);
    // The timer holds the same bf pointer, so it must be cancelled before bf is deleted below.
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

// The timeout starts counting here, when the main loop launches the task, not at the FetchAsync
// call.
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

// Works on copies of the settings taken under the lock, so a later SetSource or SetFetchTimeout
// doesn't affect this fetch. A recorded answer calls done before returning; otherwise done runs
// later from a task or page event, with threads on a worker's thread. The cache expiration is
// ignored.
void RemoteConfig::FetchAsync(std::chrono::seconds /*cacheExpiration*/, std::function<void(FetchStatus)> done) {
    std::string source;
    std::chrono::milliseconds timeout;
    std::optional<FetchRecord> answer;
    {
        std::lock_guard lock(g_mutex);
        source = g_source;
        timeout = g_timeout;
        answer = g_answer;
    }
    if (answer) {
        // A recorded outcome of None stands for a fetch that never answered: done isn't called and
        // no state changes.
        if (answer->outcome == FetchRecord::Outcome::None) return;
        Values values;
        std::string error = answer->error;
        // Recorded text takes the same parser as a real answer, so a Fetched record with
        // unreadable values is reported as a failure with the parser's error.
        bool ok = answer->outcome == FetchRecord::Outcome::Fetched && ParseValues(answer->values, values, error);
        {
            std::lock_guard lock(g_mutex);
            g_lastError = ok ? "" : error;
            g_lastFetch = *answer;
            if (ok) g_fetched = std::move(values);
        }
        done(ok ? FetchStatus::Success : FetchStatus::Failure);
        return;
    }

    // Counted from the call, so time spent held in the task queue uses it up: with 5000 ms and a
    // launch 2000 ms later, the worker has 3000 ms left.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto fetch = std::make_shared<Fetch>();
    // Both tasks below need the one callback and may outlive this call, so they share ownership of
    // it.
    auto deliver = std::make_shared<std::function<void(FetchStatus)>>(std::move(done));

#if !PELLIX_THREADS
    if (source.rfind("http://", 0) == 0 || source.rfind("https://", 0) == 0) {
        // Started from the main loop, as a worker would start it.
        Tasks::Run([fetch, deliver, source, timeout] { StartBrowserFetch(source, timeout, fetch, deliver); });
        return;
    }
#endif
    // The worker keeps the deadline itself: its every wait ends there, so
    // neither a timed-out nor an abandoned fetch leaves a thread behind.
    Tasks::Run([fetch, deliver, source, timeout, deadline] {
        std::string body, error;
        bool ok = false;
#if !PELLIX_THREADS
        (void)timeout;  // the browser's fetch has its own deadline
        (void)deadline;
#endif
        if (source.empty()) {
            error = "no remote configuration source";
#if PELLIX_THREADS
        } else if (source.rfind("http://", 0) == 0) {
            switch (http::Get(source, deadline, fetch->wake, kMaxBody, body, error)) {
                case http::Outcome::Ok: ok = true; break;
                case http::Outcome::Failed: break;
                case http::Outcome::TimedOut:
                    // The same words TimedOut uses, so LastFetchError reads alike whichever of the
                    // two delivers.
                    error = "timed out after " + std::to_string(timeout.count()) + " ms";
                    break;
                case http::Outcome::Woken: error = "abandoned: the game is closing"; break;
            }
#endif
        } else if (source.find("://") != std::string::npos) {
            error = "unsupported address '" + source + "' (a file or an http:// address)";
        } else {
            ok = FetchFile(source, body, error);
        }
        Values values;
        if (ok) ok = ParseValues(body, values, error);
        {
            // Set under the mutex the deadline task waits with; otherwise it could test the flag
            // just before the change, miss the notification and sleep on until its deadline.
            std::lock_guard lock(fetch->mutex);
            fetch->ended = true;
        }
        fetch->finished.notify_all();
        Finish(*fetch, *deliver, ok, std::move(values), error);
    });

    // Only the system's name lookup can outlast the deadline; the loading
    // screen must not wait on it.
    Tasks::Run([fetch, deliver, timeout, deadline] {
        // Waits for the worker until the deadline plus the grace: a 5000 ms timeout is reported
        // here after 5250 ms. An abandoned fetch returns without reporting. Without threads the
        // task above has already run, so ended is set and the wait returns at once.
        std::unique_lock lock(fetch->mutex);
        if (fetch->finished.wait_until(lock, deadline + kDeadlineGrace,
                                       [&] { return fetch->ended || fetch->abandoned; }))
            return;
        // Released before the callback runs, as AbandonFetches also takes this mutex.
        lock.unlock();
        TimedOut(*fetch, *deliver, timeout);
    });
}

// Wakes the workers and deadline tasks of all registered fetches but doesn't wait for them to end;
// Tasks::JoinAll does that. Locks are taken in the order g_fetchesMutex, then the fetch's own
// mutex.
void RemoteConfig::AbandonFetches() {
    std::lock_guard lock(g_fetchesMutex);
    for (Fetch* f : g_fetches) {
#if PELLIX_THREADS
        f->wake.Wake();
#endif
        {
            std::lock_guard g(f->mutex);
            f->abandoned = true;
        }
        f->finished.notify_all();
    }
}

// Makes the fetched values current. The check returns an empty string to accept a value or the
// reason to refuse it. It runs with g_mutex held, so it must not call back into RemoteConfig.
bool RemoteConfig::Activate(const Check& check) {
    std::lock_guard lock(g_mutex);
    LoadActiveLocked();
    // Starts from the fetched set, so active keys missing from it disappear. With a=1, b=-5
    // fetched, b=3, c=7 active and b refused, the result is a=1, b=3; c falls back to its default.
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
                // Refused with no earlier value to keep, so the key is dropped and GetValue uses
                // the default.
                it = next.erase(it);
            }
        }
        // Also catches an empty answer. Without a check this test is skipped, and an empty answer
        // clears the active values.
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
    // A failed write only logs: the values are already active in memory and the call still returns
    // true, but a later run won't find them.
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

FetchRecord RemoteConfig::LastFetch() {
    std::lock_guard lock(g_mutex);
    return g_lastFetch;
}

void RemoteConfig::AnswerFetchesWith(std::optional<FetchRecord> record) {
    std::lock_guard lock(g_mutex);
    g_answer = std::move(record);
}

// Clears memory only. The stored file stays and is read again on the next GetValue or Activate.
// Fetches still under way aren't stopped and could write their outcome afterwards, so they have to
// be ended first.
void RemoteConfig::Reset() {
    std::lock_guard lock(g_mutex);
    g_source.clear();
    g_timeout = std::chrono::milliseconds(5000);
    g_defaults.clear();
    g_fetched.clear();
    g_active.clear();
    g_activeLoaded = false;
    g_lastError.clear();
    g_lastFetch = {};
    g_answer.reset();
}

}  // namespace platform::firebase
