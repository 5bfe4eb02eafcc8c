#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "engine/core/Object.hpp"
#include "engine/tween/Ease.hpp"

namespace Engine {

class TweenManager;

// How a tween with several loops plays them: each loop from the start again, every other loop
// backwards, or each loop continuing from where the last one ended (value tweens only; a sequence
// plays Incremental as Restart).
enum class LoopType { Restart, Yoyo, Incremental };

// What tweens are found and killed by: a number, a name, or the address of their owner (`SetId(this)`).
// The empty id names no tween.
class TweenId {
public:
    TweenId() = default;
    TweenId(int id) : _value(static_cast<long long>(id)) {}
    TweenId(long long id) : _value(id) {}
    TweenId(const char* name) : _value(std::string(name)) {}
    TweenId(std::string_view name) : _value(std::string(name)) {}
    TweenId(std::string name) : _value(std::move(name)) {}
    TweenId(const void* owner) : _value(owner) {}
    TweenId(std::nullptr_t) = delete;

    bool IsSet() const { return !std::holds_alternative<std::monostate>(_value); }
    friend bool operator==(const TweenId&, const TweenId&) = default;

private:
    std::variant<std::monostate, long long, std::string, const void*> _value;
};

// A handle to a tween or a sequence in a TweenManager. Handles are cheap to copy and never dangle:
// once the tween has completed or been killed (or its manager is gone) every handle to it is inert:
// queries answer false or 0 and every operation does nothing, even after the manager has reused the
// tween's slot for a new tween.
class TweenRef {
public:
    TweenRef() = default;

    // Still running or waiting for its delay: not completed, not killed.
    bool IsActive() const;
    bool IsPlaying() const;
    // The length of one loop in seconds, without the delay (for a sequence, the span of its contents).
    float Duration() const;

    void Pause();
    void Play();
    // Stops the tween where it stands. Without `complete`, none of its callbacks run, now or later;
    // with it, the tween first jumps to its end as Complete() does.
    void Kill(bool complete = false);
    // Jumps to the end (an endless tween: to the end of its current loop), sets the end value, runs
    // OnStepComplete and OnComplete, and ends the tween.
    void Complete();

    friend bool operator==(const TweenRef& a, const TweenRef& b) {
        return a._manager == b._manager && a._index == b._index && a._generation == b._generation;
    }

protected:
    friend class TweenManager;
    TweenRef(TweenManager& manager, std::uint32_t index, std::uint32_t generation);

    TweenManager* Manager() const;
    void DoSetDelay(float seconds);
    void DoSetEase(Ease ease, const EaseShape* shape);
    void DoSetLoops(int loops, LoopType type);
    void DoSetRealTime(bool realTime);
    void DoSetSnapping(bool snapping);
    void DoSetId(TweenId id);
    void DoSetTarget(const Object& target);
    void DoOnComplete(std::function<void()> callback);
    void DoOnUpdate(std::function<void()> callback);
    void DoOnStepComplete(std::function<void()> callback);

    TweenManager* _manager = nullptr;
    std::shared_ptr<const LifeToken> _managerLife;
    std::uint32_t _index = 0;
    std::uint32_t _generation = 0;
};

// The settings every tween and sequence takes, chainable:
//   tweens.Float(0, 1, 0.5f, set).SetDelay(0.1f).SetRealTime().OnComplete(done);
// Settings apply before the tween starts; delay and loops of a tween inside a sequence are fixed when
// it is added to the sequence.
template <class Self>
class TweenOptions : public TweenRef {
public:
    // Seconds before the first loop starts (not repeated between loops); the start value is taken when
    // they have passed.
    Self& SetDelay(float seconds) {
        DoSetDelay(seconds);
        return Me();
    }
    // The ease with its own default shape, or with an explicit overshoot and period (see Ease).
    Self& SetEase(Ease ease) {
        DoSetEase(ease, nullptr);
        return Me();
    }
    Self& SetEase(Ease ease, float overshoot, float period) {
        const EaseShape shape{overshoot, period};
        DoSetEase(ease, &shape);
        return Me();
    }
    // `loops` plays in all; -1 plays for ever.
    Self& SetLoops(int loops, LoopType type = LoopType::Restart) {
        DoSetLoops(loops, type);
        return Me();
    }
    // Real time ignores the time scale (and keeps running while it is 0); game time is the default.
    Self& SetRealTime(bool realTime = true) {
        DoSetRealTime(realTime);
        return Me();
    }
    // Rounds every value the tween sets to whole units.
    Self& SetSnapping(bool snapping = true) {
        DoSetSnapping(snapping);
        return Me();
    }
    Self& SetId(TweenId id) {
        DoSetId(std::move(id));
        return Me();
    }
    // Binds the tween to an engine object: once the object is destroyed the tween is killed without
    // running any callback (inside a sequence it is skipped). Also what TweenManager::KillTarget finds.
    Self& SetTarget(const Object& target) {
        DoSetTarget(target);
        return Me();
    }
    Self& OnComplete(std::function<void()> callback) {
        DoOnComplete(std::move(callback));
        return Me();
    }
    // After each change of the value (for a sequence: after its contents have moved).
    Self& OnUpdate(std::function<void()> callback) {
        DoOnUpdate(std::move(callback));
        return Me();
    }
    // At the end of each loop, the last one included (before OnComplete).
    Self& OnStepComplete(std::function<void()> callback) {
        DoOnStepComplete(std::move(callback));
        return Me();
    }

protected:
    using TweenRef::TweenRef;
    TweenOptions() = default;
    explicit TweenOptions(const TweenRef& ref) : TweenRef(ref) {}

private:
    Self& Me() { return static_cast<Self&>(*this); }
};

class Sequence;

// A handle to a value tween (or to a sequence, seen as a tween).
class Tween final : public TweenOptions<Tween> {
public:
    Tween() = default;
    Tween(const Sequence& sequence);

private:
    friend class TweenManager;
    using TweenOptions<Tween>::TweenOptions;
};

// A timeline of tweens, intervals and callbacks, played as one tween. The sequence owns what it holds:
// a tween added to it stops running on its own and ends with the sequence. A tween's delay shifts it
// within the sequence. Contents are added before the sequence first updates.
//
// While playing forwards each child is brought to its place on the timeline in time order, so where
// two children set the same value the later one wins; callbacks run when the timeline passes their
// time going forwards (not on the way back of a yoyo loop). The sequence itself plays linearly: it
// takes no ease.
class Sequence final : public TweenOptions<Sequence> {
public:
    Sequence() = default;

    // Adds `tween` at the end of the sequence.
    Sequence& Append(const TweenRef& tween);
    // Adds `tween` at the start of the last appended tween, to play alongside it.
    Sequence& Join(const TweenRef& tween);
    // Adds `tween` at `seconds` from the start of the sequence.
    Sequence& Insert(float seconds, const TweenRef& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float seconds, std::function<void()> callback);

private:
    friend class TweenManager;
    using TweenOptions<Sequence>::TweenOptions;
};

inline Tween::Tween(const Sequence& sequence) : TweenOptions<Tween>(sequence) {}

}  // namespace Engine
