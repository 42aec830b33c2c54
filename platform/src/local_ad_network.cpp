/*
 * Simulates an ad network inside the process: loads and shows succeed or fail by configured
 * chances from a seeded generator. Ad calls change the state and use Schedule to queue their
 * events at a point in simulated time; Advance moves that clock and has RaiseDue raise what is
 * due, on the worker thread where there is one. The clock and the queue are guarded by
 * queueMutex_, the ad state by stateMutex_. While Advance waits for the worker, handlers run on
 * the worker, so the advancing thread sees the events of that step as finished when the call
 * returns.
 */
#include "platform/local_ad_network.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/json_read.h"

namespace platform {

namespace {
// The order must match the values of AdKind, which are cast to and from these positions and also
// index the per-kind arrays of the configuration.
constexpr const char* kKindNames[3] = {"banner", "interstitial", "rewarded"};
constexpr size_t Index(AdKind k) { return static_cast<size_t>(k); }
}  // namespace

const char* ToString(AdKind kind) { return kKindNames[Index(kind)]; }

std::optional<AdKind> AdKindFromString(const std::string& name) {
    for (size_t i = 0; i < 3; ++i)
        if (name == kKindNames[i]) return static_cast<AdKind>(i);
    return std::nullopt;
}

// ---- Configuration ----------------------------------------------------------------

std::optional<LocalAdConfig> LocalAdConfig::FromJson(const std::string& text, std::string& error) {
    std::string why;
    std::optional<nlohmann::json> parsed = engine::json::Parse(text, why);
    if (!parsed || !parsed->is_object()) {
        error = "the ads settings are not a JSON object" + (parsed ? std::string() : " (" + why + ")");
        return std::nullopt;
    }
    const nlohmann::json& j = *parsed;
    // Starts from the defaults, so a key missing from the text keeps its default value.
    LocalAdConfig c;
    // Both bounds are allowed values. The finite test also refuses NaN, which would pass the two
    // comparisons.
    auto number = [&](const nlohmann::json& v, const std::string& key, double lo, double hi,
                      double& out) {
        if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < lo ||
            v.get<double>() > hi) {
            error = "'" + key + "' must be a number from " + nlohmann::json(lo).dump() + " to " +
                    nlohmann::json(hi).dump();
            return false;
        }
        out = v.get<double>();
        return true;
    };
    // Kinds not named keep their values. The key passed on includes the kind, so a bad entry is
    // reported as, for example, 'fill.banner'.
    auto perKind = [&](const nlohmann::json& v, const std::string& key, auto&& each) {
        if (!v.is_object()) {
            error = "'" + key + "' must be an object of banner, interstitial, rewarded";
            return false;
        }
        for (const auto& [name, value] : v.items()) {
            auto kind = AdKindFromString(name);
            if (!kind) {
                error = "'" + key + "' has an unknown kind '" + name + "'";
                return false;
            }
            if (!each(Index(*kind), value, key + "." + name)) return false;
        }
        return true;
    };
    auto chance = [&](double* arr) {
        // The array pointer is captured by value because it is a parameter of the outer lambda,
        // which has returned by the time this one runs.
        return [&, arr](size_t i, const nlohmann::json& v, const std::string& key) {
            return number(v, key, 0, 1, arr[i]);
        };
    };
    constexpr double kLong = 3600;
    for (const auto& [key, v] : j.items()) {
        bool ok = true;
        if (key == "seed") {
            // The parser stores whole numbers without a sign as unsigned, so -1 and 1.0 are both
            // refused.
            if (!v.is_number_unsigned()) {
                error = "'seed' must be a whole number >= 0";
                return std::nullopt;
            }
            c.seed = v.get<std::uint64_t>();
        } else if (key == "latency") {
            ok = number(v, key, 0, kLong, c.latency);
        } else if (key == "fill") {
            ok = perKind(v, key, [&](size_t i, const nlohmann::json& b, const std::string& k) {
                if (!b.is_boolean()) {
                    error = "'" + k + "' must be true or false";
                    return false;
                }
                c.fill[i] = b.get<bool>();
                return true;
            });
        } else if (key == "loadFailure") {
            ok = perKind(v, key, chance(c.loadFailure));
        } else if (key == "showFailure") {
            ok = perKind(v, key, chance(c.showFailure));
        } else if (key == "interstitialSeconds") {
            ok = number(v, key, 0, kLong, c.interstitialSeconds);
        } else if (key == "videoSeconds") {
            ok = number(v, key, 0, kLong, c.videoSeconds);
        } else if (key == "closeAfter") {
            ok = number(v, key, 0, kLong, c.closeAfter);
        } else if (key == "rewardEvent") {
            // A value that is not a string equals neither word, so it is refused here too.
            if (v != "before" && v != "after") {
                error = "'rewardEvent' must be \"before\" or \"after\" (the close)";
                return std::nullopt;
            }
            c.rewardAfterClose = v == "after";
        } else if (key == "lateReward") {
            ok = number(v, key, 0, kLong, c.lateReward);
        } else if (key == "reloadSeconds") {
            ok = number(v, key, 0, kLong, c.reloadSeconds);
        } else if (key == "duplicates") {
            ok = number(v, key, 0, 1, c.duplicates);
        } else if (key == "autoplay") {
            if (v != "" && v != "finish" && v != "close") {
                error = "'autoplay' must be \"\", \"finish\" or \"close\"";
                return std::nullopt;
            }
            c.autoplay = v.get<std::string>();
        } else {
            // One unknown key rejects the whole configuration, so a misspelled name does not pass
            // as a default.
            error = "unknown key '" + key + "'";
            return std::nullopt;
        }
        if (!ok) return std::nullopt;
    }
    return c;
}

// ---- Life ---------------------------------------------------------------------------

LocalAdNetwork::LocalAdNetwork(LocalAdConfig config)
    : config_(std::move(config)), rng_(config_.seed * 0x9E3779B97F4A7C15ull + 1) {
#if PELLIX_THREADS
    // Started in the constructor body, when the members that the thread uses have been
    // constructed.
    worker_ = std::thread([this] { Worker(); });
#endif
}

LocalAdNetwork::~LocalAdNetwork() {
    {
        std::lock_guard lock(queueMutex_);
        // Set under the mutex so that the worker cannot miss it between testing and sleeping. A
        // batch being raised is finished before the join; events still in the queue are dropped.
        stop_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

double LocalAdNetwork::Roll() {
    // splitmix64: the same numbers on every platform and standard library.
    std::uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 53 bits fill a double exactly, giving a value from 0 up to but not including 1: a
    // shifted value of 2^52 gives 0.5.
    return static_cast<double>(z >> 11) * 0x1.0p-53;
}

void LocalAdNetwork::Schedule(double delay, std::function<void()> raise) {
    // A duplicate gets the same due time and the next sequence number, so it is raised directly
    // after the first.
    int times = Chance(config_.duplicates) ? 2 : 1;
    std::lock_guard lock(queueMutex_);
    // The delay counts from the simulated clock, so a queued event waits for a later Advance even
    // with a delay of 0.
    for (int i = 0; i < times; ++i) queue_.push_back({now_ + delay, nextSeq_++, raise});
}

void LocalAdNetwork::ScheduleVideoEnd() {
    // A network that rewards after the close is one that does not report the
    // end of a video either: nothing tells the game before the close.
    if (config_.rewardAfterClose) return;
    // Both have the same delay, so the sequence number keeps the end of the video before the
    // reward.
    Schedule(config_.latency, [this] { events.onRewardedVideoAdEndedEvent.Raise(); });
    Schedule(config_.latency, [this] { events.onRewardedVideoAdRewardedEvent.Raise(AdPlacement{}); });
}

void LocalAdNetwork::Advance(double seconds) {
    // A negative step counts as 0, so the clock does not run backwards.
    seconds = std::max(0.0, seconds);
    bool earnedNow = false;
    bool autoClose = false;
    bool autoFinish = false;
    // Decides under the lock and acts after it, because Finish and Close take the lock themselves.
    Locked([&] {
        if (!showing_) return;
        Showing& s = *showing_;
        s.elapsed += seconds;
        // rewardEarned also serves as the mark that the end of this video has been handled, so
        // later steps do not queue it again.
        if (s.kind == AdKind::Rewarded && !s.rewardEarned && s.elapsed >= s.duration) {
            s.rewardEarned = true;
            earnedNow = true;
        }
        // With closeAfter 5 and a video of 30 seconds, closing is possible from second 5; with
        // closeAfter 60, from the end of the video at 30.
        s.canClose = s.elapsed >= config_.closeAfter || s.rewardEarned;
        autoClose = config_.autoplay == "close" && s.canClose;
        autoFinish = config_.autoplay == "finish" && s.elapsed >= s.duration;
    });
    // Queued before the clock moves, so this step can already raise it: at time 10 with latency
    // 0.5, Advance(1) queues it for 10.5 and raises it on reaching 11.
    if (earnedNow) ScheduleVideoEnd();
    if (autoFinish)
        Finish();
    else if (autoClose)
        Close();
    // A negative reloadAt_ means that no retry is pending. The step is added to now() because the
    // clock has not moved yet.
    if (reloadAt_ >= 0 && now() + seconds >= reloadAt_) {
        reloadAt_ = -1;
        LoadRewarded(0);
    }

    std::unique_lock lock(queueMutex_);
    now_ += seconds;
#if PELLIX_THREADS
    // The ticket identifies this request, and the wait ends when the worker has answered it or a
    // later one. A handler must therefore not call Advance: on the worker it would wait for
    // itself.
    std::uint64_t ticket = ++asked_;
    wake_.notify_all();
    done_.wait(lock, [&] { return answered_ >= ticket; });
#else
    // Without threads the main loop raises what is due itself, in the order
    // the worker would.
    RaiseDue(lock);
#endif
}

double LocalAdNetwork::now() const {
    std::lock_guard lock(queueMutex_);
    return now_;
}

void LocalAdNetwork::Worker() {
    std::unique_lock lock(queueMutex_);
    while (true) {
        // Comparing the counters instead of relying on the notification means that a request made
        // while the worker was busy is not lost.
        wake_.wait(lock, [&] { return stop_ || answered_ != asked_; });
        if (stop_) return;
        // Taken before RaiseDue, which releases the lock. A request that arrives meanwhile leaves
        // asked_ ahead, so the worker goes round again.
        std::uint64_t ticket = asked_;
        RaiseDue(lock);
        answered_ = ticket;
        done_.notify_all();
    }
}

void LocalAdNetwork::RaiseDue(std::unique_lock<std::mutex>& lock) {
    // Fixed at the start: an event queued by a handler during this round waits for the next one,
    // even if it is already due.
    double until = now_;
    std::vector<Due> due;
    // Events that are not yet due move to the front and stay queued. The small margin absorbs
    // rounding: ten steps of 0.1 add up to 0.9999999999999999, which must still raise an event due
    // at 1.0.
    auto split = std::stable_partition(queue_.begin(), queue_.end(),
                                       [&](const Due& d) { return d.at > until + 1e-9; });
    due.assign(std::make_move_iterator(split), std::make_move_iterator(queue_.end()));
    queue_.erase(split, queue_.end());
    // The queue is in order of scheduling, not of due time: number 8 due at 0.5 goes before number
    // 7 due at 1.0.
    std::sort(due.begin(), due.end(), [](const Due& a, const Due& b) {
        return a.at != b.at ? a.at < b.at : a.seq < b.seq;
    });
    // Released because handlers may call back into the network, where Schedule and now take this
    // mutex. It is locked again before returning, as both callers expect.
    lock.unlock();
    for (Due& d : due) {
        {
            std::lock_guard count(stateMutex_);
            // Counts queued entries as they run, including duplicates and outdated rewarded loads
            // that end up raising nothing.
            ++raised_;
        }
        d.raise();
    }
    lock.lock();
}

// ---- The agent ----------------------------------------------------------------------

void LocalAdNetwork::init(const std::string&, const std::vector<AdUnit>& units) {
    // Just the rewarded video loads by itself; banners and interstitials wait for their load
    // calls.
    bool rewarded = std::find(units.begin(), units.end(), AdUnit::RewardedVideo) != units.end();
    Locked([&] { inited_ = true; });
    if (rewarded) LoadRewarded(config_.latency);
}

void LocalAdNetwork::LoadRewarded(double delay) {
    bool ok = config_.fill[Index(AdKind::Rewarded)] && !Chance(config_.loadFailure[Index(AdKind::Rewarded)]);
    // A failed load raises no event. It notes a time for Advance to try again: at time 10 with
    // delay 1 and reloadSeconds 5, that is 16.
    if (!ok) {
        // The SDK keeps trying on its own.
        reloadAt_ = now() + delay + config_.reloadSeconds;
        return;
    }
    reloadAt_ = -1;
    std::uint64_t load = 0;
    // The number identifies the newest load. If SetFill turns filling off while load 3 is queued,
    // the number becomes 4, and the queued entry finds itself outdated and changes nothing.
    Locked([&] { load = ++loadGeneration_[Index(AdKind::Rewarded)]; });
    Schedule(delay, [this, load] {
        bool current = false;
        Locked([&] {
            current = load == loadGeneration_[Index(AdKind::Rewarded)];
            if (current) rewardedAvailable_ = true;
        });
        if (current) events.onRewardedVideoAvailabilityChangedEvent.Raise(true);
    });
}

bool LocalAdNetwork::isInterstitialReady() {
    std::lock_guard lock(stateMutex_);
    return interstitialReady_;
}

bool LocalAdNetwork::isRewardedVideoAvailable() {
    std::lock_guard lock(stateMutex_);
    return rewardedAvailable_;
}

void LocalAdNetwork::loadBanner(BannerEdge edge) {
    // The request and its edge are recorded at once, even if the load then fails; loaded is set
    // when the event is due. Visibility is separate and follows displayBanner and hideBanner.
    Locked([&] {
        banner_.requested = true;
        banner_.edge = edge;
    });
    bool ok = config_.fill[Index(AdKind::Banner)] && !Chance(config_.loadFailure[Index(AdKind::Banner)]);
    if (ok) {
        Schedule(config_.latency, [this] {
            Locked([&] { banner_.loaded = true; });
            events.onBannerAdLoadedEvent.Raise();
        });
    } else {
        Schedule(config_.latency, [this] { events.onBannerAdLoadFailedEvent.Raise(AdError{606, "no fill"}); });
    }
}

void LocalAdNetwork::displayBanner() { Locked([&] { banner_.visible = true; }); }
void LocalAdNetwork::hideBanner() { Locked([&] { banner_.visible = false; }); }

LocalAdNetwork::Banner LocalAdNetwork::banner() const {
    std::lock_guard lock(stateMutex_);
    return banner_;
}

void LocalAdNetwork::loadInterstitial() {
    bool ok = config_.fill[Index(AdKind::Interstitial)] &&
              !Chance(config_.loadFailure[Index(AdKind::Interstitial)]);
    std::uint64_t load = 0;
    Locked([&] {
        interstitialLoading_ = true;
        // A second load made while one is under way also raises the number, so the first reports a
        // failure and the second makes the ad ready.
        load = ++loadGeneration_[Index(AdKind::Interstitial)];
    });
    if (ok) {
        Schedule(config_.latency, [this, load] {
            // Fill turned off meanwhile: the load that was under way fails.
            bool current = false;
            Locked([&] {
                interstitialLoading_ = false;
                current = load == loadGeneration_[Index(AdKind::Interstitial)];
                if (current) interstitialReady_ = true;
            });
            if (current)
                events.onInterstitialAdReadyEvent.Raise();
            else
                events.onInterstitialAdLoadFailedEvent.Raise(AdError{509, "no fill"});
        });
    } else {
        Schedule(config_.latency, [this] {
            Locked([&] { interstitialLoading_ = false; });
            events.onInterstitialAdLoadFailedEvent.Raise(AdError{509, "no fill"});
        });
    }
}

void LocalAdNetwork::showInterstitial() {
    bool ready = false;
    bool busy = false;
    Locked([&] {
        ready = interstitialReady_;
        busy = showing_.has_value();
    });
    if (!ready || busy || Chance(config_.showFailure[Index(AdKind::Interstitial)])) {
        // A failure drawn by chance uses up the loaded ad, so the game must load again. A call
        // made while another ad is showing leaves it ready.
        if (ready && !busy) Locked([&] { interstitialReady_ = false; });
        Schedule(config_.latency, [this] {
            events.onInterstitialAdShowFailedEvent.Raise(AdError{520, "show failed"});
        });
        return;
    }
    // The showing starts with the call itself, while its events follow after the latency. With a
    // closeAfter of 0 it can be closed from the start.
    Locked([&] {
        interstitialReady_ = false;
        showing_ = Showing{AdKind::Interstitial, 0, config_.interstitialSeconds, config_.closeAfter <= 0, false};
    });
    Schedule(config_.latency, [this] { events.onInterstitialAdOpenedEvent.Raise(); });
    Schedule(config_.latency, [this] { events.onInterstitialAdShowSucceededEvent.Raise(); });
}

void LocalAdNetwork::showRewardedVideo() {
    bool available = false;
    bool busy = false;
    Locked([&] {
        available = rewardedAvailable_;
        busy = showing_.has_value();
    });
    // Unlike an interstitial, a rewarded video stays available after a failed show, so it can be
    // tried again without a new load.
    if (!available || busy || Chance(config_.showFailure[Index(AdKind::Rewarded)])) {
        Schedule(config_.latency, [this] {
            events.onRewardedVideoAdShowFailedEvent.Raise(AdError{1022, "show failed"});
        });
        return;
    }
    Locked([&] {
        rewardedAvailable_ = false;
        showing_ = Showing{AdKind::Rewarded, 0, config_.videoSeconds, config_.closeAfter <= 0, false};
    });
    // Queued first and without latency, so the loss of availability is reported before the video
    // opens.
    Schedule(0, [this] { events.onRewardedVideoAvailabilityChangedEvent.Raise(false); });
    Schedule(config_.latency, [this] { events.onRewardedVideoAdOpenedEvent.Raise(); });
    Schedule(config_.latency, [this] { events.onRewardedVideoAdStartedEvent.Raise(); });
}

void LocalAdNetwork::onApplicationPause(bool paused) { Locked([&] { paused_ = paused; }); }

// ---- The viewer ---------------------------------------------------------------------

std::optional<LocalAdNetwork::Showing> LocalAdNetwork::showing() const {
    std::lock_guard lock(stateMutex_);
    return showing_;
}

void LocalAdNetwork::EndShowing(bool failed) {
    std::optional<Showing> s;
    // Takes the showing out under the lock, so that of two calls ending the same ad just one
    // queues its events.
    Locked([&] {
        s = showing_;
        showing_.reset();
    });
    if (!s) return;
    if (s->kind == AdKind::Interstitial) {
        if (failed)
            Schedule(config_.latency, [this] {
                events.onInterstitialAdShowFailedEvent.Raise(AdError{520, "show failed"});
            });
        else
            Schedule(config_.latency, [this] { events.onInterstitialAdClosedEvent.Raise(); });
    } else {
        if (failed) {
            Schedule(config_.latency, [this] {
                events.onRewardedVideoAdShowFailedEvent.Raise(AdError{1022, "show failed"});
            });
        } else {
            Schedule(config_.latency, [this] { events.onRewardedVideoAdClosedEvent.Raise(); });
            // Needed just for networks that reward after the close; otherwise ScheduleVideoEnd has
            // queued the reward. With latency 0.5 and lateReward 2, the close comes after 0.5
            // seconds and the reward after 2.5.
            if (s->rewardEarned && config_.rewardAfterClose)
                Schedule(config_.latency + config_.lateReward,
                         [this] { events.onRewardedVideoAdRewardedEvent.Raise(AdPlacement{}); });
        }
        // The next video is loaded after a failure as well as after a close.
        LoadRewarded(config_.latency);
    }
    // Called directly on the thread that ended the ad, not through the event queue.
    if (onForeground) onForeground();
}

// Does not look at canClose, so a caller that wants to respect it must check showing() first. A
// video closed before its end earns no reward.
bool LocalAdNetwork::Close() {
    if (!showing()) return false;
    EndShowing(false);
    return true;
}

bool LocalAdNetwork::Finish() {
    std::optional<Showing> s = showing();
    if (!s) return false;
    // Skipped if Advance has already reached the end of the video, so that its end and reward are
    // not queued twice. An interstitial is just closed.
    if (s->kind == AdKind::Rewarded && !s->rewardEarned) {
        Locked([&] {
            showing_->elapsed = showing_->duration;
            showing_->rewardEarned = true;
            showing_->canClose = true;
        });
        // Must come before EndShowing: with equal delays, the queue order puts the end and the
        // reward before the close.
        ScheduleVideoEnd();
    }
    EndShowing(false);
    return true;
}

bool LocalAdNetwork::FailShowing() {
    if (!showing()) return false;
    EndShowing(true);
    return true;
}

bool LocalAdNetwork::Click() {
    // A showing ad covers the banner, so it takes the click; the banner gets one just when it is
    // loaded and visible.
    std::optional<Showing> s = showing();
    if (s) {
        if (s->kind == AdKind::Interstitial)
            Schedule(config_.latency, [this] { events.onInterstitialAdClickedEvent.Raise(); });
        else
            Schedule(config_.latency, [this] { events.onRewardedVideoAdClickedEvent.Raise(AdPlacement{}); });
        return true;
    }
    Banner b = banner();
    if (!b.loaded || !b.visible) return false;
    Schedule(config_.latency, [this] { events.onBannerAdClickedEvent.Raise(); });
    return true;
}

void LocalAdNetwork::SetFill(AdKind kind, bool on) {
    config_.fill[Index(kind)] = on;
    if (on) {
        bool idle = false;
        // While a video is showing nothing is loaded here, because EndShowing starts the next load
        // itself.
        Locked([&] { idle = inited_ && !rewardedAvailable_ && !showing_; });
        if (kind == AdKind::Rewarded && idle) LoadRewarded(config_.latency);
        return;
    }
    // Turning filling off withdraws a loaded ad and, through the new number, outdates a load still
    // queued. A banner that is already loaded stays; the setting affects its next load.
    if (kind == AdKind::Interstitial) {
        Locked([&] {
            interstitialReady_ = false;
            ++loadGeneration_[Index(kind)];
        });
    } else if (kind == AdKind::Rewarded) {
        bool was = false;
        Locked([&] {
            was = rewardedAvailable_;
            rewardedAvailable_ = false;
            ++loadGeneration_[Index(kind)];
        });
        // Raised just on a real change, so that the game is not told twice that no video is
        // available.
        if (was) Schedule(0, [this] { events.onRewardedVideoAvailabilityChangedEvent.Raise(false); });
    }
}

bool LocalAdNetwork::fill(AdKind kind) const { return config_.fill[Index(kind)]; }

std::uint64_t LocalAdNetwork::eventsRaised() const {
    std::lock_guard lock(stateMutex_);
    return raised_;
}

bool LocalAdNetwork::inited() const {
    std::lock_guard lock(stateMutex_);
    return inited_;
}

bool LocalAdNetwork::paused() const {
    std::lock_guard lock(stateMutex_);
    return paused_;
}

// Null when the installed agent is of another type, so callers must check the result.
LocalAdNetwork* InstalledLocalAdNetwork() { return dynamic_cast<LocalAdNetwork*>(IronSource::Agent()); }

}  // namespace platform
