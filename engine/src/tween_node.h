#pragma once
// The state behind tween handles. A node is moved to a position on its own
// timeline with Goto; sequences move their children the same way, so nesting
// needs no special case. Callbacks run from inside Goto may re-enter it on the
// same node (Complete from a callback, say): every Goto bumps the node's epoch,
// and a Goto that sees the epoch change under a callback stops at once, leaving
// the rest of the work to the inner call. State that says which callbacks have
// run is written before each callback runs, so the inner call never repeats one
// and never skips one.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/block_pool.h"
#include "engine/tween.h"

namespace engine::detail {

using Callback = std::shared_ptr<const SmallFunction<void()>>;

/// A node of its own kind from the block pool.
template <class Node, class... Args>
std::shared_ptr<Node> NewNode(Args&&... args) {
    return std::allocate_shared<Node>(PoolAllocator<Node>{}, std::forward<Args>(args)...);
}

/// Wraps a callable; an empty one becomes null so firing it costs nothing.
Callback MakeCallback(SmallFunction<void()> fn);
/// Runs `cb` through a local copy, so a callback that replaces itself does not
/// destroy the callable it is running in.
void Fire(const Callback& cb);

inline constexpr double kForever = std::numeric_limits<double>::infinity();

class TweenNode {
public:
    explicit TweenNode(Clock c) : clock(c) {}
    virtual ~TweenNode() = default;
    TweenNode(const TweenNode&) = delete;
    TweenNode& operator=(const TweenNode&) = delete;

    // Set up by the manager and the handle.
    TweenManager* manager = nullptr;
    std::uint64_t serial = 0;
    std::string id;
    const void* target = nullptr;
    Clock clock;
    Ease ease = Ease::Default;
    double delay = 0;
    double duration = 0;  // one loop
    int loops = 1;        // -1: endless
    LoopType loopType = LoopType::Restart;
    Callback onComplete, onUpdate, onKill;
    Callback action;  // a delayed call's job; runs just before onComplete
    TweenNode* parent = nullptr;

    // Progress.
    bool alive = true;
    bool paused = false;
    bool started = false;  // has passed its delay once; start values are read
    bool completed = false;
    bool completing = false;  // inside TweenManager::CompleteNode
    int completionStage = 0;  // 0 none, 1 action run, 2 onComplete run
    double pos = 0;           // seconds on its timeline, delay included, in [0, Span()]
    std::uint32_t epoch = 0;

    bool Endless() const { return loops < 0; }
    /// Delay plus all loops; kForever when endless.
    double Span() const { return Endless() ? kForever : delay + duration * loops; }
    /// Refuses layout changes once running or owned by a sequence.
    bool Locked() const { return started || pos > 0 || parent != nullptr; }
    bool Interrupted(std::uint32_t e) const { return !alive || epoch != e; }

    struct Place {
        std::int64_t loop;
        double frac;  // time through that loop, 0..1
    };
    /// Which loop `local` seconds after the delay fall in. The end of a loop
    /// belongs to that loop, so a wrap happens only when time moves past it.
    Place Locate(double local) const;
    /// Eased progress at `p`, running backwards on the odd loops of a yoyo.
    float Progress(Place p) const;

    /// Moves to `to` seconds on its timeline, applying values and running the
    /// callbacks due on the way.
    virtual void Goto(double to) = 0;
    /// Back to the start values without any callback (a restarting parent loop).
    virtual void Rewind() = 0;
    /// Calls `fn` on every node owned by this one, depth first.
    virtual void ForEachDescendant(const std::function<void(TweenNode&)>&) {}

    /// Goto the end; an endless node first becomes finite at its current loop.
    void GotoEnd();

protected:
    /// Runs the completion callbacks still due; false when interrupted.
    bool RunCompletion(std::uint32_t e);
};

/// A tween of one value, or no value at all (a delayed call).
class LeafNode : public TweenNode {
public:
    using TweenNode::TweenNode;
    void Goto(double to) override;
    void Rewind() override;

protected:
    /// Reads start values; called once, when the delay is first over.
    virtual void Capture() {}
    /// Writes the value for eased progress `e`.
    virtual void Apply(float /*e*/) {}
};

class SequenceNode : public TweenNode {
public:
    explicit SequenceNode(Clock c) : TweenNode(c) { ease = Ease::Linear; }
    ~SequenceNode() override;

    struct Entry {
        double at;                        // seconds into one loop
        std::shared_ptr<TweenNode> node;  // null for a callback
        Callback callback;
    };
    /// Adds a child or callback starting `at`; the caller checked it may.
    void Add(double at, std::shared_ptr<TweenNode> node, Callback callback);
    void Shift(double seconds);
    void Extend(double seconds) { duration += seconds; }

    double lastStart = 0;  // where Join puts the next child

    void Goto(double to) override;
    void Rewind() override;
    void ForEachDescendant(const std::function<void(TweenNode&)>& fn) override;

private:
    // Order of events on the loop's timeline: by time, then by the order they
    // were added. A cursor marks the last event handled in the direction of travel.
    struct Key {
        double time;
        std::int64_t order;
    };
    static constexpr std::int64_t kBeforeAll = -1;
    static constexpr std::int64_t kAfterAll = std::numeric_limits<std::int64_t>::max();

    void Freeze();
    double EventTime(std::size_t i) const;
    bool SweepTo(double t, std::uint32_t e);
    bool SettleChildrenAt(double t, int dir, std::uint32_t e);
    void RewindChildren();
    void SkipLoops(std::int64_t target);

    std::vector<Entry, PoolAllocator<Entry>> entries_;
    std::vector<std::size_t, PoolAllocator<std::size_t>> byStart_;  // children in start order, set on the first Goto
    bool frozen_ = false;
    std::int64_t loop_ = 0;
    double at_ = 0;  // seconds into the current loop
    Key cursor_{0, kBeforeAll};
    int dir_ = 1;
};

}  // namespace engine::detail
