#pragma once
/// A local ad network behind the ads SDK's agent, standing in for the real
/// one: it fills banners, interstitials and rewarded videos after a latency,
/// fails loads and shows when told to, and raises every SDK event from its
/// own worker thread. All its chances come from one seeded generator and are
/// drawn on the main thread, and its clock only moves when the game calls
/// `Advance`, which returns once the worker has delivered every event then
/// due: a run with the same seed and the same inputs replays exactly.
///
/// An accepted advert stays "showing" until the viewer closes it (`Close`,
/// `Finish`) or it breaks (`FailShowing`); the game draws it from `showing()`.
/// Closing it hands the screen back to the game (`onForeground`), as a phone
/// returns to the application.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/iron_source.h"

namespace platform {

/// Indexed by this order in the arrays below.
enum class AdKind { Banner = 0, Interstitial = 1, Rewarded = 2 };
const char* ToString(AdKind kind);
std::optional<AdKind> AdKindFromString(const std::string& name);

struct LocalAdConfig {
    std::uint64_t seed = 1;
    /// Seconds of real time between a call and the events it causes.
    double latency = 0.25;
    /// Whether the network has adverts of each kind to give.
    bool fill[3] = {true, true, true};
    /// Chance (0..1) that a load of each kind fails although there is fill.
    double loadFailure[3] = {0, 0, 0};
    /// Chance that showing an interstitial / rewarded video fails.
    double showFailure[3] = {0, 0, 0};
    /// Seconds an interstitial runs before it says it is over.
    double interstitialSeconds = 5;
    /// Seconds a rewarded video runs to its end (where the reward is earned).
    double videoSeconds = 8;
    /// Seconds before the close button appears on an interstitial or a video.
    double closeAfter = 2;
    /// The rewarded event comes before the close ("before") or after it
    /// ("after", and then no event marks the end of the video).
    bool rewardAfterClose = false;
    /// Seconds after the close that a late rewarded event comes.
    double lateReward = 0.5;
    /// Seconds before a rewarded video that failed to load is loaded again.
    double reloadSeconds = 5;
    /// Chance that any one event is delivered twice.
    double duplicates = 0;
    /// What an unattended viewer does once allowed: nothing (wait for the
    /// player), watch to the end ("finish") or close at once ("close").
    std::string autoplay;

    /// Reads a JSON object with any of these keys (the arrays as objects of
    /// "banner", "interstitial", "rewarded"). Unknown keys and bad values
    /// are refused with a message, nothing half-read.
    static std::optional<LocalAdConfig> FromJson(const std::string& text, std::string& error);
};

class LocalAdNetwork : public IronSourceAgent {
public:
    explicit LocalAdNetwork(LocalAdConfig config = {});
    ~LocalAdNetwork() override;
    LocalAdNetwork(const LocalAdNetwork&) = delete;
    LocalAdNetwork& operator=(const LocalAdNetwork&) = delete;

    // ---- The agent -------------------------------------------------------
    std::string pluginVersion() const override { return "7.2.1-local"; }
    void init(const std::string& appKey, const std::vector<AdUnit>& units) override;
    void shouldTrackNetworkState(bool) override {}
    bool isInterstitialReady() override;
    bool isRewardedVideoAvailable() override;
    void loadBanner(BannerEdge edge) override;
    void displayBanner() override;
    void hideBanner() override;
    void loadInterstitial() override;
    void showInterstitial() override;
    void showRewardedVideo() override;
    void onApplicationPause(bool paused) override;
    /// The full-screen advert and the banner strip (`AdvertScreen`), drawn
    /// like a real network's: its own look, not the game's.
    void BuildView(engine::World& world, float bannerHeight,
                   std::function<void()> foreground) override;

    // ---- The clock (main thread) --------------------------------------------
    /// Moves the network's clock on by `seconds` of real time; returns once
    /// every event due by then has been raised on the worker thread.
    void Advance(double seconds);
    double now() const;

    // ---- The viewer (main thread) -----------------------------------------
    struct Showing {
        AdKind kind = AdKind::Interstitial;
        double elapsed = 0;
        double duration = 0;
        bool canClose = false;
        /// A video that ran to its end.
        bool rewardEarned = false;
    };
    std::optional<Showing> showing() const;
    /// Closes the advert on screen (a video before its end earns nothing).
    bool Close();
    /// Watches the advert on screen to its end, then closes it.
    bool Finish();
    /// The advert on screen breaks: a show failure, and the screen goes back.
    bool FailShowing();
    /// A tap on the advert on screen, or else on the banner.
    bool Click();

    struct Banner {
        bool requested = false;
        bool loaded = false;
        bool visible = false;
        BannerEdge edge = BannerEdge::Bottom;
    };
    Banner banner() const;

    /// Turns fill of a kind on or off; off also takes back an advert of that
    /// kind that is loaded and not yet shown.
    void SetFill(AdKind kind, bool on);
    bool fill(AdKind kind) const;
    const LocalAdConfig& config() const { return config_; }
    /// Events raised so far (duplicates included).
    std::uint64_t eventsRaised() const;
    bool inited() const;
    bool paused() const;

    /// Main thread: a closed advert has handed the screen back.
    std::function<void()> onForeground;

private:
    struct Due {
        double at;
        std::uint64_t seq;
        std::function<void()> raise;
    };
    double Roll();
    bool Chance(double p) { return p > 0 && Roll() < p; }
    /// Main thread: raise `raise` on the worker `delay` seconds from now,
    /// perhaps twice.
    void Schedule(double delay, std::function<void()> raise);
    void Worker();
    /// Raises every event due by now, in time order (then in the order they
    /// were scheduled), with `lock` (on queueMutex_) released meanwhile.
    void RaiseDue(std::unique_lock<std::mutex>& lock);
    void LoadRewarded(double delay);
    void ScheduleVideoEnd();
    void EndShowing(bool failed);
    /// Runs on the worker; `state_` changes before the event is raised.
    template <typename F>
    void Locked(F&& f) {
        std::lock_guard lock(stateMutex_);
        f();
    }

    LocalAdConfig config_;
    std::uint64_t rng_;
    /// Main thread: when a rewarded video that failed to load is tried again; < 0 none.
    double reloadAt_ = -1;

    // What callers can see, guarded by stateMutex_.
    mutable std::mutex stateMutex_;
    bool inited_ = false;
    bool paused_ = false;
    bool interstitialReady_ = false;
    bool interstitialLoading_ = false;
    bool rewardedAvailable_ = false;
    Banner banner_;
    std::optional<Showing> showing_;
    std::uint64_t raised_ = 0;
    /// Bumped by each load and by fill turned off: a delivery of an older load is dropped.
    std::uint64_t loadGeneration_[3] = {0, 0, 0};

    // The worker's queue and clock, guarded by queueMutex_.
    mutable std::mutex queueMutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<Due> queue_;
    std::uint64_t nextSeq_ = 0;
    double now_ = 0;
    std::uint64_t asked_ = 0;
    std::uint64_t answered_ = 0;
    bool stop_ = false;
    std::thread worker_;
};

/// The installed agent when it is the local network.
LocalAdNetwork* InstalledLocalAdNetwork();

}  // namespace platform
