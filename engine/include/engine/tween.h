#pragma once
/// Tweens: values driven over time through getter/setter callables, sequences
/// of them, and delayed calls. Nothing here knows about game objects: a tween
/// reads its start value through the getter when it starts (after its delay)
/// and writes every frame through the setter. An optional opaque target pointer
/// lets a whole object's tweens be killed at once when the object goes away.
///
///     engine::Tweens().To([&] { return scale; }, [&](float v) { scale = v; }, 1.0f, 0.25f,
///                         engine::Clock::Game)
///         .SetEase(engine::Ease::OutBack)
///         .SetId("CreateInitBlock")
///         .OnComplete([&] { ready = true; });
///
/// Every tween, sequence and delayed call names its clock when it is made.
/// Game-clock ones advance by the scaled frame delta and freeze while the time
/// scale is 0; real-clock ones always run. Time comes only from Update, never
/// from the wall clock, so runs replay exactly. Main thread only.
///
/// Handles are small values sharing ownership of the tween's state; dropping a
/// handle never stops a tween. A default-constructed handle is null and every
/// call on it does nothing. Callbacks may create, kill or complete any tween,
/// including the one running them.

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/clock.h"
#include "engine/ease.h"
#include "engine/math.h"
#include "engine/small_function.h"

namespace engine {

/// How a looping tween starts its next loop: from the start again, or running
/// back towards the start (a Yoyo with 2 loops ends where it began).
enum class LoopType { Restart, Yoyo };

namespace detail {
class TweenNode;
}

class Tween;
class Sequence;
class TweenManager;

/// The calls shared by tween and sequence handles. Builder calls return the
/// handle itself so they chain.
template <class Self>
class TweenHandle {
public:
    /// True when the handle refers to a tween, finished or not.
    explicit operator bool() const { return node_ != nullptr; }

    /// Name used by TweenManager::Kill / Complete / IsTweening. Empty: no id.
    Self& SetId(std::string id);
    /// Curve over each loop. Tweens default to Ease::Default; sequences to
    /// Ease::Linear (their children keep their own curves).
    Self& SetEase(Ease ease);
    /// Seconds on the tween's clock before it starts; its start value is read
    /// when the delay is over. Refused (with a warning) once the tween started
    /// or was put into a sequence.
    Self& SetDelay(float seconds);
    /// `count` loops (>= 1), or -1 to loop until killed. Refused once the tween
    /// was put into a sequence; a sequence runs an endless child only once.
    Self& SetLoops(int count, LoopType type = LoopType::Restart);
    /// Opaque key for TweenManager::KillTarget; never dereferenced.
    Self& SetTarget(const void* target);
    /// Runs once, when the last loop ends or on Complete. Never on a plain Kill.
    Self& OnComplete(SmallFunction<void()> fn);
    /// Runs after every step that moved the value.
    Self& OnUpdate(SmallFunction<void()> fn);
    /// Runs once when the tween is gone: killed, or after it completed.
    Self& OnKill(SmallFunction<void()> fn);
    /// Stops advancing until Play. Has no effect inside a sequence: pause that.
    Self& Pause();
    Self& Play();

    /// Stops the tween now; with `complete` it first jumps to its end as Complete does.
    void Kill(bool complete = false);
    /// Jumps to the end value and runs the pending callbacks before returning.
    /// An endless tween ends at the end of its current loop.
    void Complete();

    /// Not yet completed or killed.
    bool IsActive() const;
    /// Active and not paused (nor inside a paused sequence).
    bool IsPlaying() const;
    /// Seconds played since the delay ended, all loops included.
    float Elapsed() const;
    /// Seconds of one loop (a sequence: computed from its children); with
    /// `includeLoops`, of all loops (infinity when endless). Delay excluded.
    float Duration(bool includeLoops = false) const;

protected:
    TweenHandle() = default;
    explicit TweenHandle(std::shared_ptr<detail::TweenNode> node) : node_(std::move(node)) {}
    Self& self() { return static_cast<Self&>(*this); }

    std::shared_ptr<detail::TweenNode> node_;

    friend class Tween;
    friend class Sequence;
    friend class TweenManager;
};

/// Handle to a tween, a delayed call, or any sequence (it converts implicitly).
class Tween : public TweenHandle<Tween> {
public:
    Tween() = default;
    Tween(const Sequence& sequence);  // NOLINT: a sequence is a tween

private:
    explicit Tween(std::shared_ptr<detail::TweenNode> node) : TweenHandle(std::move(node)) {}
    friend class TweenManager;
};

/// Handle to a sequence: a timeline of tweens, intervals and callbacks. A tween
/// put into it is owned by it from then on and no longer runs on its own.
/// Children must be added before the sequence first advances; a tween that
/// already started, or is in another sequence, is refused with an error and
/// left as it was.
class Sequence : public TweenHandle<Sequence> {
public:
    Sequence() = default;

    /// Starts `tween` when everything added so far has finished.
    Sequence& Append(const Tween& tween);
    /// Starts `tween` together with the last tween, interval or callback added.
    Sequence& Join(const Tween& tween);
    /// Starts `tween` `atSeconds` into the sequence.
    Sequence& Insert(float atSeconds, const Tween& tween);
    /// Adds `seconds` of nothing at the end.
    Sequence& AppendInterval(float seconds);
    /// Pushes everything added so far `seconds` later.
    Sequence& PrependInterval(float seconds);
    /// Runs `fn` when everything added so far has finished.
    Sequence& AppendCallback(SmallFunction<void()> fn);
    /// Runs `fn` `atSeconds` into the sequence.
    Sequence& InsertCallback(float atSeconds, SmallFunction<void()> fn);

private:
    explicit Sequence(std::shared_ptr<detail::TweenNode> node) : TweenHandle(std::move(node)) {}
    Sequence& InsertAt(double atSeconds, const Tween& tween);
    Sequence& InsertCallbackAt(double atSeconds, SmallFunction<void()> fn);
    friend class TweenManager;
};

extern template class TweenHandle<Tween>;
extern template class TweenHandle<Sequence>;

/// Value kinds a tween can drive. int rounds to nearest; Quat takes the shortest
/// rotation; the others interpolate linearly.
template <class T>
concept TweenValue = std::same_as<T, float> || std::same_as<T, double> || std::same_as<T, int> ||
    std::same_as<T, Vec2> || std::same_as<T, Vec3> || std::same_as<T, Color> ||
    std::same_as<T, Quat>;

/// The value kind of a getter: what it returns, without const or reference.
template <class Getter>
using TweenValueOf = std::remove_cvref_t<std::invoke_result_t<Getter&>>;

/// Owns and advances tweens. The engine calls Update once per frame on the
/// process-wide manager (Tweens()); tests may make their own.
class TweenManager {
public:
    TweenManager();
    /// Drops every tween without running callbacks; handles stay safe to call.
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    /// Drives a value from what `getter` returns at the start to `end` over
    /// `duration` seconds of `clock`. The getter's return type picks the value
    /// kind, so `end` converts to it (an int literal still makes a float tween
    /// for a float getter). An empty getter or setter is an error: the tween
    /// still keeps time and runs its callbacks, but touches no value.
    template <class Getter, class Setter>
    requires TweenValue<TweenValueOf<Getter>> && std::invocable<Setter&, TweenValueOf<Getter>> Tween
    To(Getter getter, Setter setter, std::type_identity_t<TweenValueOf<Getter>> end, float duration,
       Clock clock) {
        using T = TweenValueOf<Getter>;
        return MakeTo(SmallFunction<T()>(std::move(getter)),
                      SmallFunction<void(T)>(std::move(setter)), end, duration, clock);
    }

    /// Rotates to the Euler angles `eulerDegrees` (see Quat::Euler) the short way round.
    Tween RotateTo(SmallFunction<Quat()> getter, SmallFunction<void(Quat)> setter,
                   Vec3 eulerDegrees, float duration, Clock clock);

    /// Moves along a Catmull-Rom curve from the value at the start through each
    /// of `waypoints` in turn, at even speed along the curve, ending exactly on
    /// the last one.
    Tween Path(SmallFunction<Vec3()> getter, SmallFunction<void(Vec3)> setter,
               std::vector<Vec3> waypoints, float duration, Clock clock);

    /// Swings around the start value towards `punch` and back, dying down and
    /// ending exactly on the start value. `vibrato`: swings over the whole
    /// duration (at least one). `elasticity` in [0, 1]: how far the swings go past the start
    /// on the far side (0 never crosses it).
    Tween Punch(SmallFunction<Vec3()> getter, SmallFunction<void(Vec3)> setter, Vec3 punch,
                float duration, Clock clock, int vibrato = 10, float elasticity = 1.0f);

    /// Jolts to random offsets within ±`strength` per axis, the reach shrinking
    /// to nothing by the end, where it is exactly back on the start value.
    /// `vibrato`: jolts over the whole duration (at least one). The offsets come from the
    /// tween's own generator, seeded from `seed` or, when 0, from its creation
    /// number in this manager, so a replayed run shakes the same way.
    Tween Shake(SmallFunction<Vec3()> getter, SmallFunction<void(Vec3)> setter, Vec3 strength,
                float duration, Clock clock, int vibrato = 10, std::uint64_t seed = 0);

    /// An empty sequence on `clock`; its children follow its clock, not theirs.
    Sequence NewSequence(Clock clock);

    /// Runs `fn` once `seconds` of `clock` have passed.
    Tween DelayedCall(float seconds, SmallFunction<void()> fn, Clock clock);

    /// Advances game-clock tweens by `gameDelta` and real-clock ones by
    /// `realDelta` seconds. A zero delta leaves that clock's tweens untouched.
    /// Tweens made while this runs first move on the next call. Finished tweens
    /// complete in the order they were made.
    void Update(float gameDelta, float realDelta);

    /// Kills every tween with this id (inside sequences too; a killed child is
    /// skipped by its sequence). Returns how many. An empty id matches nothing.
    int Kill(std::string_view id, bool complete = false);
    /// Completes, at once and in creation order, every tween with this id that
    /// exists when called; tweens made by their callbacks are left running.
    int Complete(std::string_view id);
    /// As Kill, by target. A null target matches nothing.
    int KillTarget(const void* target, bool complete = false);
    int CompleteTarget(const void* target);
    /// Kills every tween; with `complete` completes them first.
    int KillAll(bool complete = false);

    /// An active tween has this id.
    bool IsTweening(std::string_view id) const;
    /// An active tween has this target.
    bool IsTweeningTarget(const void* target) const;
    /// Active tweens, sequences and delayed calls that run on their own
    /// (children of sequences are not counted).
    int ActiveCount() const;

    /// Drops every tween without running callbacks and restarts the creation
    /// numbering (and so the shake seeds).
    void Clear();

private:
    Tween MakeTo(SmallFunction<float()> g, SmallFunction<void(float)> s, float end, float d,
                 Clock c);
    Tween MakeTo(SmallFunction<double()> g, SmallFunction<void(double)> s, double end, float d,
                 Clock c);
    Tween MakeTo(SmallFunction<int()> g, SmallFunction<void(int)> s, int end, float d, Clock c);
    Tween MakeTo(SmallFunction<Vec2()> g, SmallFunction<void(Vec2)> s, Vec2 end, float d, Clock c);
    Tween MakeTo(SmallFunction<Vec3()> g, SmallFunction<void(Vec3)> s, Vec3 end, float d, Clock c);
    Tween MakeTo(SmallFunction<Color()> g, SmallFunction<void(Color)> s, Color end, float d,
                 Clock c);
    Tween MakeTo(SmallFunction<Quat()> g, SmallFunction<void(Quat)> s, Quat end, float d, Clock c);

    template <class Node>
    std::shared_ptr<Node> Register(std::shared_ptr<Node> node);
    template <class Match>
    int KillMatching(Match match, bool complete);

    bool CompleteNode(detail::TweenNode& node);
    bool KillNode(detail::TweenNode& node, bool complete);
    void Finish(detail::TweenNode& node);
    void Compact();

    std::vector<std::shared_ptr<detail::TweenNode>> nodes_;  // creation order
    std::vector<std::shared_ptr<detail::TweenNode>> matchScratch_;
    std::vector<detail::TweenNode*> goneScratch_;
    std::uint64_t serial_ = 0;
    bool updating_ = false;
    bool dirty_ = false;

    template <class>
    friend class TweenHandle;
    friend class Sequence;
};

/// The process-wide manager the frame loop updates.
TweenManager& Tweens();
/// Drops every tween of Tweens() without callbacks (for tests and restarts).
void ResetTweens();

}  // namespace engine
