/*
 * Builds tweens, hands them out through handles and moves them forward frame by frame. The factory
 * functions wrap a getter and a setter in a node and register it with the manager, whose Update
 * advances the nodes without a parent; a sequence drives the children placed in it. A handle
 * shares ownership of its node, so it may outlast the tween. Ending a tween marks it dead first
 * and takes it off the list later, which lets callbacks create, complete and kill tweens while
 * Update walks the list.
 */
#include "engine/tween.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/log.h"
#include "tween_node.h"

namespace engine {

namespace detail {
namespace {

template <class T>
T Mix(const T& a, const T& b, float t) {
    return a + (b - a) * t;
}
template <>
double Mix(const double& a, const double& b, float t) {
    return a + (b - a) * static_cast<double>(t);
}
// The difference is taken in double, since b - a could overflow an int for ends of opposite sign.
// Rounding instead of truncating keeps the steps even: from 0 to 5 at t = 0.5 gives 2.5 and then
// 3.
template <>
int Mix(const int& a, const int& b, float t) {
    const double v = a + (static_cast<double>(b) - a) * static_cast<double>(t);
    return static_cast<int>(std::lround(v));
}
template <>
Color Mix(const Color& a, const Color& b, float t) {
    return Color::Lerp(a, b, t);
}
template <>
Quat Mix(const Quat& a, const Quat& b, float t) {
    return Quat::Slerp(a, b, t);
}

// Drives one value to end_ from whatever the getter reads at the first step past the delay. The
// start is read then and not at creation, so a tween that waits for another picks up the value
// that one left.
template <class T>
class ValueNode final : public LeafNode {
public:
    ValueNode(Clock c, SmallFunction<T()> get, SmallFunction<void(T)> set, T end)
        : LeafNode(c), get_(std::move(get)), set_(std::move(set)), end_(end) {}

private:
    // With either callable missing the node still takes its time and fires its callbacks, but
    // touches no value.
    void Capture() override {
        if (get_ && set_) start_ = get_();
    }
    void Apply(float e) override {
        if (get_ && set_) set_(Mix(start_, end_, e));
    }

    SmallFunction<T()> get_;
    SmallFunction<void(T)> set_;
    T start_{};
    T end_;
};

/// A Vec3 driven as start + offset(progress), for motions that come back.
class OffsetNode : public LeafNode {
public:
    OffsetNode(Clock c, SmallFunction<Vec3()> get, SmallFunction<void(Vec3)> set)
        : LeafNode(c), get_(std::move(get)), set_(std::move(set)) {}

protected:
    virtual Vec3 At(float p) const = 0;
    Vec3 start_;

private:
    void Capture() override {
        if (get_ && set_) Started(get_());
    }
    void Apply(float e) override {
        if (get_ && set_) set_(At(std::clamp(e, 0.0f, 1.0f)));
    }
    // Runs when the start value is captured, before At is used. An override must store start_
    // itself, as PathNode does, because At builds on it.
    virtual void Started(Vec3 start) { start_ = start; }

    SmallFunction<Vec3()> get_;
    SmallFunction<void(Vec3)> set_;
};

// Moves along a smooth curve through the start value and then the waypoints, at even speed before
// easing. Started samples the curve into a table of running lengths; At looks a distance up in it
// and turns the result back into a curve parameter.
class PathNode final : public OffsetNode {
public:
    PathNode(Clock c, SmallFunction<Vec3()> get, SmallFunction<void(Vec3)> set,
             std::vector<Vec3> waypoints)
        : OffsetNode(c, std::move(get), std::move(set)), waypoints_(std::move(waypoints)) {}

private:
    static constexpr int kSamples = 16;  // per segment, for the length table

    // lengths_[s * kSamples + k] is the distance from the start to sample k of segment s, with 0
    // in front for the start itself, so two segments give 33 entries. Distances are straight
    // chords between samples.
    void Started(Vec3 start) override {
        start_ = start;
        points_.clear();
        points_.push_back(start);
        points_.insert(points_.end(), waypoints_.begin(), waypoints_.end());
        lengths_.assign(1, 0.0f);
        const int segments = static_cast<int>(points_.size()) - 1;
        Vec3 prev = start;
        for (int s = 0; s < segments; ++s) {
            for (int k = 1; k <= kSamples; ++k) {
                const Vec3 p = Point(s, static_cast<float>(k) / kSamples);
                lengths_.push_back(lengths_.back() + (p - prev).Length());
                prev = p;
            }
        }
    }

    // Catmull-Rom spline: t = 0 gives p1, t = 1 gives p2, and the slope at a point comes from its
    // two neighbours, so adjoining segments meet without a corner. segment + 1 must be a valid
    // index into points_.
    Vec3 Point(int segment, float t) const {
        const int last = static_cast<int>(points_.size()) - 1;
        const Vec3 p1 = points_[segment];
        const Vec3 p2 = points_[segment + 1];
        // Past the ends, mirror the neighbour so the curve leaves and arrives straight.
        const Vec3 p0 = segment > 0 ? points_[segment - 1] : p1 * 2.0f - p2;
        const Vec3 p3 = segment + 2 <= last ? points_[segment + 2] : p2 * 2.0f - p1;
        const float t2 = t * t, t3 = t2 * t;
        return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
                (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
               0.5f;
    }

    Vec3 At(float p) const override {
        if (points_.size() < 2) return start_;
        if (p >= 1.0f || lengths_.back() <= 0.0f) return points_.back();
        // Even speed: find the sample span holding this share of the length.
        const float want = p * lengths_.back();
        // upper_bound finds the first entry longer than want, and the one before it opens the
        // span. Equal lengths are passed over, so the division below gets a span with some length.
        // The clamp keeps j + 1 inside the table.
        auto it = std::upper_bound(lengths_.begin(), lengths_.end(), want);
        const std::size_t j = static_cast<std::size_t>(std::max<std::ptrdiff_t>(
            0, std::min<std::ptrdiff_t>(it - lengths_.begin() - 1,
                                        static_cast<std::ptrdiff_t>(lengths_.size()) - 2)));
        const float span = lengths_[j + 1] - lengths_[j];
        const float f = span > 0 ? (want - lengths_[j]) / span : 0.0f;
        // j counts samples over the whole path, so dividing by kSamples yields segment and
        // parameter together: j = 20 and f = 0.5 make 20.5 / 16 = 1.28125, which is segment 1 at t
        // = 0.28125. The min below turns a u equal to the segment count into the last segment at t
        // = 1.
        const float u = (static_cast<float>(j) + f) / kSamples;
        const int segments = static_cast<int>(points_.size()) - 1;
        const int segment = std::min(static_cast<int>(u), segments - 1);
        return Point(segment, u - static_cast<float>(segment));
    }

    std::vector<Vec3> waypoints_;
    std::vector<Vec3> points_;
    std::vector<float> lengths_;
};

// Vibrato counts swings over the whole tween, however long it lasts: a short
// punch swings as often as a long one, only faster.
int SwingCount(int vibrato) { return std::max(1, vibrato); }

class PunchNode final : public OffsetNode {
public:
    PunchNode(Clock c, SmallFunction<Vec3()> get, SmallFunction<void(Vec3)> set, Vec3 punch,
              int swings, float elasticity)
        : OffsetNode(c, std::move(get), std::move(set)),
          punch_(punch),
          swings_(swings),
          elasticity_(elasticity) {}

private:
    // The sine makes swings_ half waves and (1 - p) shrinks them to 0, so the value ends on its
    // start. With 4 swings, p = 0.125 gives 0.875 of punch_ and p = 0.375 gives -0.625 times
    // elasticity_; an elasticity of 0 drops the far side altogether.
    Vec3 At(float p) const override {
        float wave = std::sin(kPi * static_cast<float>(swings_) * p);
        if (wave < 0) wave *= elasticity_;
        return start_ + punch_ * (wave * (1.0f - p));
    }

    Vec3 punch_;
    int swings_;
    float elasticity_;
};

// Slides in straight lines between random offsets that shrink over time. The first and last stay
// zero, so the shake leaves from the start value and returns to it; a single jolt has nothing
// between them and does not move.
class ShakeNode final : public OffsetNode {
public:
    ShakeNode(Clock c, SmallFunction<Vec3()> get, SmallFunction<void(Vec3)> set, Vec3 strength,
              int jolts, std::uint64_t seed)
        : OffsetNode(c, std::move(get), std::move(set)) {
        // Offsets are drawn up front, so the shake is the same however the
        // frames fall.
        std::uint64_t state = seed;
        auto next = [&state] {
            state += 0x9e3779b97f4a7c15ull;  // splitmix64
            std::uint64_t z = state;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
            z ^= z >> 31;
            // The top 24 bits fit a float exactly, so the result runs from -1 up to, but not
            // including, 1.
            return static_cast<float>(z >> 40) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
        };
        offsets_.assign(static_cast<std::size_t>(jolts) + 1, Vec3{});
        for (int i = 1; i < jolts; ++i) {
            const float reach = 1.0f - static_cast<float>(i) / static_cast<float>(jolts);
            // Separate declarators are evaluated left to right, so the axes take their draws in a
            // fixed order and a seed keeps its shake.
            const float x = next(), y = next(), z = next();
            offsets_[i] = strength.Scaled({x, y, z}) * reach;
        }
    }

private:
    // With 10 jolts, p = 0.25 gives x = 2.5, halfway from offset 2 to offset 3. At p = 1 the min
    // holds i at 9, so i + 1 is the last entry and not past it.
    Vec3 At(float p) const override {
        const int jolts = static_cast<int>(offsets_.size()) - 1;
        const float x = p * static_cast<float>(jolts);
        const int i = std::min(static_cast<int>(x), jolts - 1);
        return start_ + Vec3::Lerp(offsets_[i], offsets_[i + 1], x - static_cast<float>(i));
    }

    std::vector<Vec3> offsets_;
};

// Replaces a negative, infinite or NaN time with 0 after logging it, so that the node arithmetic
// does not have to deal with one.
double CheckedSeconds(float seconds, const char* what) {
    if (std::isfinite(seconds) && seconds >= 0) return seconds;
    Log::Error(std::string("Tween: ") + what + " must be a finite number of seconds >= 0, got " +
               std::to_string(seconds) + "; using 0");
    return 0;
}

// The walk starts at node itself, so a node counts as its own ancestor; that is what refuses a
// sequence appended to itself.
bool IsAncestor(const TweenNode& maybeAncestor, const TweenNode& node) {
    for (const TweenNode* p = &node; p; p = p->parent)
        if (p == &maybeAncestor) return true;
    return false;
}

bool EffectivelyPaused(const TweenNode& node) {
    for (const TweenNode* p = &node; p; p = p->parent)
        if (p->paused) return true;
    return false;
}

}  // namespace
}  // namespace detail

// --- Handles ---------------------------------------------------------------

template <class Self>
Self& TweenHandle<Self>::SetId(std::string id) {
    if (node_) node_->id = std::move(id);
    return self();
}

template <class Self>
Self& TweenHandle<Self>::SetEase(Ease ease) {
    if (node_) node_->ease = ease;
    return self();
}

template <class Self>
Self& TweenHandle<Self>::SetDelay(float seconds) {
    if (!node_) return self();
    const double checked = detail::CheckedSeconds(seconds, "delay");
    // Goto subtracts delay from pos to find the progress, so a change after the start would make
    // the value jump.
    if (node_->Locked()) {
        Log::Warning("Tween '" + node_->id +
                     "': SetDelay ignored, it already started or is in a sequence");
    } else {
        node_->delay = checked;
    }
    return self();
}

template <class Self>
Self& TweenHandle<Self>::SetLoops(int count, LoopType type) {
    if (!node_) return self();
    // -1 asks for endless looping. Inside a sequence the count is fixed, since Add stretched the
    // parent's duration to this child's Span when it went in.
    if (count == 0 || count < -1) {
        Log::Error("Tween '" + node_->id + "': loop count must be >= 1 or -1, got " +
                   std::to_string(count) + "; ignored");
    } else if (node_->parent) {
        Log::Warning("Tween '" + node_->id + "': SetLoops ignored, it is in a sequence");
    } else {
        node_->loops = count;
        node_->loopType = type;
    }
    return self();
}

template <class Self>
Self& TweenHandle<Self>::SetTarget(const void* target) {
    if (node_) node_->target = target;
    return self();
}

template <class Self>
Self& TweenHandle<Self>::OnComplete(SmallFunction<void()> fn) {
    // Replaces the earlier callback; an empty function becomes null and clears it.
    if (node_) node_->onComplete = detail::MakeCallback(std::move(fn));
    return self();
}

template <class Self>
Self& TweenHandle<Self>::OnUpdate(SmallFunction<void()> fn) {
    if (node_) node_->onUpdate = detail::MakeCallback(std::move(fn));
    return self();
}

template <class Self>
Self& TweenHandle<Self>::OnKill(SmallFunction<void()> fn) {
    if (node_) node_->onKill = detail::MakeCallback(std::move(fn));
    return self();
}

template <class Self>
Self& TweenHandle<Self>::Pause() {
    if (node_) node_->paused = true;
    return self();
}

template <class Self>
Self& TweenHandle<Self>::Play() {
    if (node_) node_->paused = false;
    return self();
}

template <class Self>
void TweenHandle<Self>::Kill(bool complete) {
    // manager is null once the manager has been destroyed, so a late call does nothing.
    if (!node_ || !node_->manager) return;
    auto keep = node_;  // a callback may drop the handle this call came through
    keep->manager->KillNode(*keep, complete);
}

template <class Self>
void TweenHandle<Self>::Complete() {
    if (!node_ || !node_->manager) return;
    auto keep = node_;
    keep->manager->CompleteNode(*keep);
}

template <class Self>
bool TweenHandle<Self>::IsActive() const {
    return node_ && node_->alive;
}

template <class Self>
bool TweenHandle<Self>::IsPlaying() const {
    return IsActive() && !detail::EffectivelyPaused(*node_);
}

template <class Self>
float TweenHandle<Self>::Elapsed() const {
    if (!node_) return 0;
    // Counts across loops but leaves out the delay: with a delay of 1, pos 0.5 gives 0 and pos 3
    // gives 2.
    return static_cast<float>(std::max(0.0, node_->pos - node_->delay));
}

template <class Self>
float TweenHandle<Self>::Duration(bool includeLoops) const {
    if (!node_) return 0;
    if (!includeLoops) return static_cast<float>(node_->duration);
    if (node_->Endless()) return static_cast<float>(detail::kForever);
    return static_cast<float>(node_->duration * node_->loops);
}

// The handle members are defined in this source file, so both handle types are instantiated here
// for other files to link against.
template class TweenHandle<Tween>;
template class TweenHandle<Sequence>;

// Shares the sequence's node, which is how one sequence can be appended to another.
Tween::Tween(const Sequence& sequence) : TweenHandle(sequence.node_) {}

// --- Sequence --------------------------------------------------------------

namespace {

// Why `child` may not go into `seq`, or nullptr when it may.
const char* RefusalReason(const detail::TweenNode& seq, const detail::TweenNode* child) {
    if (!seq.alive) return "the sequence is no longer active";
    if (seq.Locked()) return "the sequence already started or is inside another sequence";
    if (!child) return "the tween handle is null";
    if (!child->alive) return "the tween is no longer active";
    if (child->manager != seq.manager) return "the tween belongs to another manager";
    if (child->parent) return "the tween is already in a sequence";
    // pos > 0 also catches a tween still in its delay, whose time has begun to run though started
    // is false.
    if (child->started || child->pos > 0) return "the tween already started";
    if (detail::IsAncestor(*child, seq)) return "a sequence cannot contain itself";
    return nullptr;
}

}  // namespace

Sequence& Sequence::Append(const Tween& tween) {
    if (!node_) return *this;
    return InsertAt(node_->duration, tween);
}

// Starts the tween together with the last thing added, be it a tween, a callback or an interval.
Sequence& Sequence::Join(const Tween& tween) {
    if (!node_) return *this;
    return InsertAt(static_cast<detail::SequenceNode&>(*node_).lastStart, tween);
}

Sequence& Sequence::Insert(float atSeconds, const Tween& tween) {
    if (!node_) return *this;
    return InsertAt(detail::CheckedSeconds(atSeconds, "insert time"), tween);
}

// Append, Join and Insert end up here after checking node_. A refused tween leaves the sequence as
// it was.
Sequence& Sequence::InsertAt(double at, const Tween& tween) {
    auto& seq = static_cast<detail::SequenceNode&>(*node_);
    detail::TweenNode* child = tween.node_.get();
    if (const char* why = RefusalReason(seq, child)) {
        Log::Error("Sequence '" + seq.id + "': cannot add tween '" + (child ? child->id : "") +
                   "': " + why);
        return *this;
    }
    // Only worth a warning: Update picks the clock for nodes without a parent, so the child's own
    // is not consulted any more.
    if (child->clock != seq.clock) {
        Log::Warning("Sequence '" + seq.id + "': tween '" + child->id +
                     "' names another clock; it follows the sequence's");
    }
    if (child->Endless()) {
        Log::Warning("Sequence '" + seq.id + "': endless tween '" + child->id +
                     "' runs one loop inside a sequence");
        // Has to come before Add, which reads the child's Span to stretch the sequence.
        child->loops = 1;
    }
    seq.Add(at, tween.node_, nullptr);
    seq.lastStart = at;
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (!node_) return *this;
    auto& seq = static_cast<detail::SequenceNode&>(*node_);
    const double s = detail::CheckedSeconds(seconds, "interval");
    if (!seq.alive || seq.Locked()) {
        Log::Error("Sequence '" + seq.id +
                   "': AppendInterval refused, it already started, ended or is nested");
        return *this;
    }
    // A Join after this starts with the interval, not after it.
    seq.lastStart = seq.duration;
    seq.Extend(s);
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    if (!node_) return *this;
    auto& seq = static_cast<detail::SequenceNode&>(*node_);
    const double s = detail::CheckedSeconds(seconds, "interval");
    if (!seq.alive || seq.Locked()) {
        Log::Error("Sequence '" + seq.id +
                   "': PrependInterval refused, it already started, ended or is nested");
        return *this;
    }
    seq.Shift(s);
    return *this;
}

Sequence& Sequence::AppendCallback(SmallFunction<void()> fn) {
    if (!node_) return *this;
    return InsertCallbackAt(node_->duration, std::move(fn));
}

Sequence& Sequence::InsertCallback(float atSeconds, SmallFunction<void()> fn) {
    if (!node_) return *this;
    return InsertCallbackAt(detail::CheckedSeconds(atSeconds, "callback time"), std::move(fn));
}

// A callback is an entry without a node. It takes no time of its own, yet it lengthens the
// sequence if it lies beyond the end.
Sequence& Sequence::InsertCallbackAt(double at, SmallFunction<void()> fn) {
    auto& seq = static_cast<detail::SequenceNode&>(*node_);
    if (!seq.alive || seq.Locked()) {
        Log::Error("Sequence '" + seq.id +
                   "': cannot add a callback, it already started, ended or is nested");
        return *this;
    }
    if (!fn) {
        Log::Error("Sequence '" + seq.id + "': empty callback ignored");
        return *this;
    }
    seq.Add(at, nullptr, detail::MakeCallback(std::move(fn)));
    seq.lastStart = at;
    return *this;
}

// --- Manager ---------------------------------------------------------------

TweenManager::TweenManager() = default;

// Handles may outlive the manager. Clearing both fields makes them report inactive and turns their
// Kill and Complete into no-ops; no OnKill runs here.
TweenManager::~TweenManager() {
    for (auto& node : nodes_) {
        node->alive = false;
        node->manager = nullptr;
    }
}

// The list keeps a tween going without a handle. One that is moved into a sequence stays listed,
// so Kill and IsTweening still find it by id.
template <class Node>
std::shared_ptr<Node> TweenManager::Register(std::shared_ptr<Node> node) {
    node->manager = this;
    node->serial = ++serial_;
    nodes_.push_back(node);
    return node;
}

namespace {

// T is deduced from the callables and selects the Mix that does the blending. A missing callable
// is logged but still yields a running tween, so the caller gets a handle to chain on.
template <class T>
std::shared_ptr<detail::TweenNode> NewValueNode(SmallFunction<T()> g, SmallFunction<void(T)> s,
                                                T end, float duration, Clock clock) {
    if (!g || !s) Log::Error("Tween: empty getter or setter; the tween will drive nothing");
    auto node = detail::NewNode<detail::ValueNode<T>>(clock, std::move(g), std::move(s), end);
    node->duration = detail::CheckedSeconds(duration, "duration");
    return node;
}

}  // namespace

Tween TweenManager::MakeTo(SmallFunction<float()> g, SmallFunction<void(float)> s, float end,
                           float d, Clock c) {
    return Tween(Register(NewValueNode(std::move(g), std::move(s), end, d, c)));
}
Tween TweenManager::MakeTo(SmallFunction<double()> g, SmallFunction<void(double)> s, double end,
                           float d, Clock c) {
    return Tween(Register(NewValueNode(std::move(g), std::move(s), end, d, c)));
}
Tween TweenManager::MakeTo(SmallFunction<int()> g, SmallFunction<void(int)> s, int end, float d,
                           Clock c) {
    return Tween(Register(NewValueNode(std::move(g), std::move(s), end, d, c)));
}
Tween TweenManager::MakeTo(SmallFunction<Vec2()> g, SmallFunction<void(Vec2)> s, Vec2 end, float d,
                           Clock c) {
    return Tween(Register(NewValueNode(std::move(g), std::move(s), end, d, c)));
}
Tween TweenManager::MakeTo(SmallFunction<Vec3()> g, SmallFunction<void(Vec3)> s, Vec3 end, float d,
                           Clock c) {
    return Tween(Register(NewValueNode(std::move(g), std::move(s), end, d, c)));
}
Tween TweenManager::MakeTo(SmallFunction<Color()> g, SmallFunction<void(Color)> s, Color end,
                           float d, Clock c) {
    return Tween(Register(NewValueNode(std::move(g), std::move(s), end, d, c)));
}
Tween TweenManager::MakeTo(SmallFunction<Quat()> g, SmallFunction<void(Quat)> s, Quat end, float d,
                           Clock c) {
    return Tween(Register(NewValueNode(std::move(g), std::move(s), end, d, c)));
}

// The end is turned into a quaternion once, so the way there is a Slerp between two orientations
// and not a blend of three angles.
Tween TweenManager::RotateTo(SmallFunction<Quat()> getter, SmallFunction<void(Quat)> setter,
                             Vec3 eulerDegrees, float duration, Clock clock) {
    return MakeTo(std::move(getter), std::move(setter), Quat::Euler(eulerDegrees), duration, clock);
}

Tween TweenManager::Path(SmallFunction<Vec3()> getter, SmallFunction<void(Vec3)> setter,
                         std::vector<Vec3> waypoints, float duration, Clock clock) {
    if (!getter || !setter)
        Log::Error("Tween: empty getter or setter; the path will drive nothing");
    if (waypoints.empty()) Log::Error("Tween: path without waypoints stays where it starts");
    auto node = detail::NewNode<detail::PathNode>(clock, std::move(getter), std::move(setter),
                                                   std::move(waypoints));
    node->duration = detail::CheckedSeconds(duration, "duration");
    return Tween(Register(std::move(node)));
}

Tween TweenManager::Punch(SmallFunction<Vec3()> getter, SmallFunction<void(Vec3)> setter,
                          Vec3 punch, float duration, Clock clock, int vibrato, float elasticity) {
    if (!getter || !setter)
        Log::Error("Tween: empty getter or setter; the punch will drive nothing");
    // Written as a negated range test so that NaN fails it too.
    if (!(elasticity >= 0.0f && elasticity <= 1.0f)) {
        Log::Error("Tween: punch elasticity must be in [0, 1], got " + std::to_string(elasticity) +
                   "; using 1");
        elasticity = 1.0f;
    }
    const double d = detail::CheckedSeconds(duration, "duration");
    auto node = detail::NewNode<detail::PunchNode>(
        clock, std::move(getter), std::move(setter), punch,
        detail::SwingCount(vibrato), elasticity);
    node->duration = d;
    return Tween(Register(std::move(node)));
}

// A seed of 0 asks for one derived from the serial: successive shakes differ, yet the same order
// of creation after Clear repeats them. The multiplier is odd, so two different serials do not
// share a seed.
Tween TweenManager::Shake(SmallFunction<Vec3()> getter, SmallFunction<void(Vec3)> setter,
                          Vec3 strength, float duration, Clock clock, int vibrato,
                          std::uint64_t seed) {
    if (!getter || !setter)
        Log::Error("Tween: empty getter or setter; the shake will drive nothing");
    const double d = detail::CheckedSeconds(duration, "duration");
    // The serial is the one this node is about to get from Register.
    const std::uint64_t s = seed != 0 ? seed : (serial_ + 1) * 0x2545f4914f6cdd1dull;
    auto node =
        detail::NewNode<detail::ShakeNode>(clock, std::move(getter), std::move(setter), strength,
                                            detail::SwingCount(vibrato), s);
    node->duration = d;
    return Tween(Register(std::move(node)));
}

// The sequence is registered right away and locks once it starts, so it has to be filled before
// the Update that starts it.
Sequence TweenManager::NewSequence(Clock clock) {
    return Sequence(Register(detail::NewNode<detail::SequenceNode>(clock)));
}

// The wait is the duration of a node that drives no value, and fn is its action, which runs before
// OnComplete. Completing the tween early therefore runs fn at once, while a plain kill drops it.
Tween TweenManager::DelayedCall(float seconds, SmallFunction<void()> fn, Clock clock) {
    if (!fn) Log::Error("Tween: delayed call without a function");
    auto node = detail::NewNode<detail::LeafNode>(clock);
    node->duration = detail::CheckedSeconds(seconds, "delay");
    node->action = detail::MakeCallback(std::move(fn));
    return Tween(Register(std::move(node)));
}

// A nested call would step tweens twice in one frame and compact the list under the outer loop,
// hence the refusal.
void TweenManager::Update(float gameDelta, float realDelta) {
    if (updating_) {
        Log::Error("TweenManager::Update called from inside a tween callback; ignored");
        return;
    }
    auto checked = [](float delta, const char* which) {
        if (std::isfinite(delta) && delta >= 0) return static_cast<double>(delta);
        Log::Error(std::string("TweenManager::Update: ") + which +
                   " delta must be finite and >= 0, got " + std::to_string(delta));
        return 0.0;
    };
    const double game = checked(gameDelta, "game");
    const double real = checked(realDelta, "real");
    updating_ = true;
    // Tweens made by callbacks land past `count` and wait for the next frame;
    // nothing is erased until the loop is over, so indices stay put.
    const std::size_t count = nodes_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Copied, because a callback can add tweens and make nodes_ reallocate while this one is
        // still being stepped.
        std::shared_ptr<detail::TweenNode> node = nodes_[i];
        if (!node->alive || node->parent || node->paused) continue;
        const double dt = node->clock == Clock::Game ? game : real;
        // While the game clock stands still, game tweens get no step at all, so their OnUpdate
        // stays quiet.
        if (dt <= 0) continue;
        node->Goto(node->pos + dt);
        if (node->alive && node->completed) Finish(*node);
    }
    updating_ = false;
    Compact();
}

// Jumps to the end, running the callbacks on the way, then ends the tween. The caller must hold
// its own reference to the node, since callbacks may drop others. False means it was already gone
// or is being completed right now.
bool TweenManager::CompleteNode(detail::TweenNode& node) {
    // A callback run by the jump to the end may ask for this same completion
    // again (Complete of its own id); the jump already in progress covers it.
    if (!node.alive || node.completing) return false;
    node.completing = true;
    node.GotoEnd();
    node.completing = false;
    if (node.alive) Finish(node);
    return true;
}

bool TweenManager::KillNode(detail::TweenNode& node, bool complete) {
    if (complete) return CompleteNode(node);
    if (!node.alive) return false;
    Finish(node);
    return true;
}

// Completed and killed tweens both end here, so OnKill runs in either case, children first. The
// alive checks keep a tween from being ended twice.
void TweenManager::Finish(detail::TweenNode& node) {
    if (!node.alive) return;
    // Everything is marked gone before any OnKill runs, so those callbacks see
    // a consistent picture. Children stay alive in memory through their parent.
    // One list shared by nested calls (an OnKill that kills more), each
    // using the part past where it found the end, so that it does not allocate.
    std::vector<detail::TweenNode*>& gone = goneScratch_;
    // An outer call with three children uses entries 0 to 2; one nested in an OnKill starts at 3
    // and cuts the list back to 3 when done. Entries are reached by index, since growth can move
    // the storage.
    const std::size_t base = gone.size();
    node.ForEachDescendant([&gone](detail::TweenNode& child) {
        if (!child.alive) return;
        child.alive = false;
        gone.push_back(&child);
    });
    const std::size_t end = gone.size();
    node.alive = false;
    dirty_ = true;
    for (std::size_t i = base; i < end; ++i) detail::Fire(gone[i]->onKill);
    gone.resize(base);
    detail::Fire(node.onKill);
}

void TweenManager::Compact() {
    if (updating_ || !dirty_) return;
    dirty_ = false;
    std::erase_if(nodes_, [](const std::shared_ptr<detail::TweenNode>& n) { return !n->alive; });
}

template <class Match>
int TweenManager::KillMatching(Match match, bool complete) {
    // Only what exists now: tweens made by the callbacks below are left alone.
    // The matches go on one list shared by nested calls, as in Finish.
    std::vector<std::shared_ptr<detail::TweenNode>>& found = matchScratch_;
    const std::size_t base = found.size();
    for (const auto& node : nodes_)
        if (node->alive && match(*node)) found.push_back(node);
    const std::size_t end = found.size();
    int n = 0;
    for (std::size_t i = base; i < end; ++i) {
        // Held by value: a nested call may grow the list under the reference.
        std::shared_ptr<detail::TweenNode> node = found[i];
        // Killing one match can take later ones with it: a sequence killed ahead of its child with
        // the same id counts as 1, because the child is dead by the time its turn comes.
        if (KillNode(*node, complete)) ++n;
    }
    found.resize(base);
    Compact();
    return n;
}

int TweenManager::Kill(std::string_view id, bool complete) {
    if (id.empty()) return 0;
    return KillMatching([id](const detail::TweenNode& n) { return n.id == id; }, complete);
}

int TweenManager::Complete(std::string_view id) {
    return Kill(id, true);
}

int TweenManager::KillTarget(const void* target, bool complete) {
    // Null would match every tween whose target is null, so it is made to match none.
    if (!target) return 0;
    return KillMatching([target](const detail::TweenNode& n) { return n.target == target; },
                        complete);
}

int TweenManager::CompleteTarget(const void* target) {
    return KillTarget(target, true);
}

// Roots are enough, since ending one ends its descendants; the count is then of roots, as in
// ActiveCount.
int TweenManager::KillAll(bool complete) {
    return KillMatching([](const detail::TweenNode& n) { return n.parent == nullptr; }, complete);
}

bool TweenManager::IsTweening(std::string_view id) const {
    if (id.empty()) return false;
    return std::any_of(nodes_.begin(), nodes_.end(),
                       [id](const auto& n) { return n->alive && n->id == id; });
}

bool TweenManager::IsTweeningTarget(const void* target) const {
    if (!target) return false;
    return std::any_of(nodes_.begin(), nodes_.end(),
                       [target](const auto& n) { return n->alive && n->target == target; });
}

int TweenManager::ActiveCount() const {
    return static_cast<int>(std::count_if(nodes_.begin(), nodes_.end(), [](const auto& n) {
        return n->alive && n->parent == nullptr;
    }));
}

// Drops the tweens without running OnComplete or OnKill. Resetting the serial makes later shakes
// with seed 0 repeat. When called from a callback, the erasing is left to the Update in progress.
void TweenManager::Clear() {
    for (auto& node : nodes_) node->alive = false;
    dirty_ = true;
    serial_ = 0;
    Compact();
}

TweenManager& Tweens() {
    static TweenManager manager;
    return manager;
}

void ResetTweens() {
    Tweens().Clear();
}

}  // namespace engine
