/*
 * Turns a position in time into values and callbacks, for single tweens and for sequences of them.
 * Goto takes a node to a position in either direction: a leaf maps it to eased progress and
 * applies that, while a sequence walks its events in order and moves its children with their own
 * Goto. Callbacks may move or kill the node that runs them, so Goto raises epoch on entry and
 * checks Interrupted after calling out, giving up if something else took over.
 */
#include "tween_node.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"

namespace engine::detail {

namespace {

// An endless sequence hit by a huge step (a resumed app, a debugger pause) would
// otherwise sweep every loop in between one by one. Finite loops are all run.
constexpr std::int64_t kMaxLoopsPerStep = 1000;

}  // namespace

Callback MakeCallback(SmallFunction<void()> fn) {
    if (!fn) return nullptr;
    return std::allocate_shared<const SmallFunction<void()>>(PoolAllocator<SmallFunction<void()>>{}, std::move(fn));
}

void Fire(const Callback& cb) {
    if (!cb) return;
    // The callback may replace or clear its own slot while it runs; the copy keeps it alive until
    // it returns.
    Callback keep = cb;
    (*keep)();
}

// --- TweenNode -------------------------------------------------------------

TweenNode::Place TweenNode::Locate(double local) const {
    if (local < 0) return {0, 0.0};
    if (duration <= 0) return {Endless() ? 0 : loops - 1, 1.0};
    if (!Endless() && local >= duration * loops) return {loops - 1, 1.0};
    // ceil - 1 gives a boundary to the loop that ends there: with duration 2, local 2 is loop 0 at
    // 1.0, not loop 1 at 0, and local 3 is loop 1 at 0.5.
    const double q = local / duration;
    std::int64_t loop = static_cast<std::int64_t>(std::ceil(q)) - 1;
    if (loop < 0) loop = 0;
    return {loop, std::clamp(q - static_cast<double>(loop), 0.0, 1.0)};
}

float TweenNode::Progress(Place p) const {
    float t = static_cast<float>(p.frac);
    // Flipped before easing, so the way back retraces the curve: loop 1 at 0.25 evaluates at 0.75.
    if (loopType == LoopType::Yoyo && (p.loop & 1) != 0) t = 1.0f - t;
    return Evaluate(ease, t);
}

void TweenNode::GotoEnd() {
    if (Endless()) {
        // An endless tween has no end to go to, so it is cut to finish with the current loop; in
        // loop 4, loops becomes 5.
        const std::int64_t loop = Locate(pos - delay).loop;
        loops = static_cast<int>(std::min<std::int64_t>(loop + 1, std::numeric_limits<int>::max()));
    }
    Goto(Span());
}

bool TweenNode::RunCompletion(std::uint32_t e) {
    // The stage is raised before the call, so a callback that completes the node again goes on to
    // the next stage and does not repeat its own.
    while (completionStage < 2) {
        ++completionStage;
        Fire(completionStage == 1 ? action : onComplete);
        if (Interrupted(e)) return false;
    }
    return true;
}

// --- LeafNode --------------------------------------------------------------

void LeafNode::Goto(double to) {
    const std::uint32_t e = ++epoch;
    to = std::clamp(to, 0.0, Span());
    pos = to;
    if (to < delay && !started) return;
    if (!started) {
        started = true;
        Capture();
        if (Interrupted(e)) return;
    }
    Apply(Progress(Locate(to - delay)));
    if (Interrupted(e)) return;
    Fire(onUpdate);
    if (Interrupted(e)) return;
    completed = to >= Span();
    if (completed) {
        RunCompletion(e);
    } else {
        // Leaving the end re-arms the completion callbacks for another pass.
        completionStage = 0;
    }
}

void LeafNode::Rewind() {
    ++epoch;
    pos = 0;
    completed = false;
    completionStage = 0;
    // started stays set, so the captured start is kept and the replay begins from it.
    if (started) Apply(0.0f);
}

// --- SequenceNode ----------------------------------------------------------

SequenceNode::~SequenceNode() {
    // Handles may outlive the sequence and still hold its children.
    for (auto& entry : entries_)
        if (entry.node) entry.node->parent = nullptr;
}

void SequenceNode::Add(double at, std::shared_ptr<TweenNode> node, Callback callback) {
    const double end = at + (node ? node->Span() : 0.0);
    duration = std::max(duration, end);
    if (node) node->parent = this;
    entries_.push_back({at, std::move(node), std::move(callback)});
}

void SequenceNode::Shift(double seconds) {
    for (auto& entry : entries_) entry.at += seconds;
    lastStart += seconds;
    duration += seconds;
}

void SequenceNode::ForEachDescendant(const std::function<void(TweenNode&)>& fn) {
    for (auto& entry : entries_) {
        if (!entry.node) continue;
        fn(*entry.node);
        entry.node->ForEachDescendant(fn);
    }
}

void SequenceNode::Freeze() {
    if (frozen_) return;
    frozen_ = true;
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].node) byStart_.push_back(i);
    // Later starts are settled after earlier ones, so a child that picks up
    // where an earlier one on the same value left off reads the right start.
    std::stable_sort(byStart_.begin(), byStart_.end(), [this](std::size_t a, std::size_t b) {
        return entries_[a].at < entries_[b].at;
    });
}

// A child counts at its end, so a sweep stops there and settles it before going on.
double SequenceNode::EventTime(std::size_t i) const {
    const Entry& entry = entries_[i];
    return entry.node ? entry.at + entry.node->Span() : entry.at;
}

void SequenceNode::Goto(double to) {
    const std::uint32_t e = ++epoch;
    to = std::clamp(to, 0.0, Span());
    pos = to;
    if (to < delay && !started) return;
    if (!started) {
        started = true;
        Freeze();
    }
    const Place place = Locate(to - delay);
    // The ease works on the whole timeline of a loop, with overshoot cut to its ends. Duration 4
    // in a Yoyo's loop 1 at 0.25 gives 3 with a linear ease.
    const double target = std::clamp(duration * Progress(place), 0.0, duration);

    if (place.loop < loop_) {
        // Only a parent running backwards takes a sequence back across its
        // loops; start that loop over rather than replaying loops in reverse.
        RewindChildren();
        if (Interrupted(e)) return;
        loop_ = place.loop;
        at_ = 0;
        cursor_ = {0, kAfterAll};
        dir_ = 1;
    }
    if (Endless() && place.loop - loop_ > kMaxLoopsPerStep) SkipLoops(place.loop);
    while (loop_ < place.loop) {
        const bool forward = loopType != LoopType::Yoyo || (loop_ & 1) == 0;
        if (!SweepTo(forward ? duration : 0.0, e)) return;
        ++loop_;
        if (loopType == LoopType::Restart) {
            RewindChildren();
            if (Interrupted(e)) return;
            at_ = 0;
            // kBeforeAll lets callbacks at time 0 fire again in the new loop.
            cursor_ = {0, kBeforeAll};
            dir_ = 1;
        }
    }
    if (!SweepTo(target, e)) return;
    Fire(onUpdate);
    if (Interrupted(e)) return;
    completed = to >= Span();
    if (completed) {
        RunCompletion(e);
    } else {
        completionStage = 0;
    }
}

void SequenceNode::SkipLoops(std::int64_t target) {
    std::int64_t skip = target - loop_ - 1;
    // From loop 0 to 5000, 4999 becomes 4998, leaving two loops to sweep.
    if (loopType == LoopType::Yoyo) skip -= skip & 1;  // keep the direction of travel
    if (skip <= 0) return;
    Log::Warning("Tween sequence '" + id + "' skipped " + std::to_string(skip) +
                 " loops in one step");
    loop_ += skip;
}

// Goes from at_ to t one event at a time; events at the same time run in entry order, or in
// reverse when going backwards. Children are settled to the event's time before its callback
// fires, so the callback sees their values as of then. The search starts afresh after an event
// because a callback may have killed a child. False means interrupted.
bool SequenceNode::SweepTo(double t, std::uint32_t e) {
    const int dir = t > at_ ? 1 : (t < at_ ? -1 : dir_);
    if (dir != dir_) {
        // Turning round at at_: what happened exactly there has happened.
        cursor_.order = dir > 0 ? kAfterAll : kBeforeAll;
        dir_ = dir;
    }
    auto before = [](Key a, Key b) {
        return a.time < b.time || (a.time == b.time && a.order < b.order);
    };
    for (;;) {
        bool found = false;
        Key next{};
        std::size_t index = 0;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            const Entry& entry = entries_[i];
            if (entry.node && !entry.node->alive) continue;
            const Key key{EventTime(i), static_cast<std::int64_t>(i)};
            const bool due = dir > 0 ? before(cursor_, key) && key.time <= t
                                     : before(key, cursor_) && key.time >= t;
            if (!due) continue;
            if (!found || (dir > 0 ? before(key, next) : before(next, key))) {
                found = true;
                next = key;
                index = i;
            }
        }
        if (!found) break;
        if (!SettleChildrenAt(next.time, dir, e)) return false;
        at_ = next.time;
        cursor_ = next;
        if (!entries_[index].node) {
            Fire(entries_[index].callback);
            if (Interrupted(e)) return false;
        }
    }
    if (!SettleChildrenAt(t, dir, e)) return false;
    at_ = t;
    cursor_ = {t, dir > 0 ? kAfterAll : kBeforeAll};
    return true;
}

// Going forward, later starts write last; going backward, earlier ones do, so the right tween has
// the final word on a shared value. A child not yet reached stays unstarted, so its start value is
// not captured early.
bool SequenceNode::SettleChildrenAt(double t, int dir, std::uint32_t e) {
    const std::size_t n = byStart_.size();
    for (std::size_t k = 0; k < n; ++k) {
        const Entry& entry = entries_[byStart_[dir > 0 ? k : n - 1 - k]];
        TweenNode& child = *entry.node;
        if (!child.alive) continue;
        double local;
        if (t < entry.at) {
            if (!child.started) {
                child.pos = 0;
                continue;
            }
            local = 0;
        } else {
            local = std::min(t - entry.at, child.Span());
        }
        if (child.started && local == child.pos) continue;
        child.Goto(local);
        if (Interrupted(e)) return false;
    }
    return true;
}

// Runs in reverse so that the earliest tween writes last: for 0 to 5 followed by 5 to 9 on one
// value, 5 is written and then 0.
void SequenceNode::RewindChildren() {
    for (auto it = byStart_.rbegin(); it != byStart_.rend(); ++it) {
        TweenNode& child = *entries_[*it].node;
        if (!child.alive) continue;
        if (child.started) {
            child.Rewind();
        } else {
            child.pos = 0;
        }
    }
}

void SequenceNode::Rewind() {
    ++epoch;
    RewindChildren();
    pos = 0;
    loop_ = 0;
    at_ = 0;
    cursor_ = {0, kBeforeAll};
    dir_ = 1;
    completed = false;
    completionStage = 0;
}

}  // namespace engine::detail
