/*
 * Stores tweens and sequences in reusable slots and moves them forward with time. Update steps
 * each unowned tween; Step uses up the delay and calls Advance, which either applies a value or
 * walks a sequence's timeline, and the timeline calls Advance again for its children. Setters and
 * callbacks can kill or create tweens at almost any point, so the code checks that a record is
 * still alive after running them. While _busy is above zero, killed records become unreachable at
 * once but keep their slots; Sweep frees these when the outermost pass is over.
 */
#include "engine/tween/TweenManager.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Guarded.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/core/Transform.hpp"

namespace Engine {

namespace {

// The getters, setters and callbacks run below all go through this one wrapper, so it is the place
// to change how user code is called.
template <class F>
void GuardedCall(F&& work) {
    Guarded(
        "TWEEN", [] { return std::string("a tween setter or callback"); }, std::forward<F>(work));
}

// A float comes from x; other types are built from the whole vector by their own constructor. The
// branch must be chosen at compile time, as a float cannot be made from a vec4.
template <class T>
T Narrow(const glm::vec4& v) {
    if constexpr (std::is_same_v<T, float>) {
        return v.x;
    } else {
        return T(v);
    }
}

}  // namespace

TweenManager::TweenManager() : _life(std::make_shared<LifeToken>()) {}

TweenManager::TweenManager(Runtime& runtime) : TweenManager() {
    _runtime = &runtime;
}

TweenManager::~TweenManager() {
    // Handles share this token and test it before they use their manager pointer, so from here on
    // they are inert.
    _life->alive = false;
}

TweenManager& TweenManager::Of(Runtime& runtime) {
    if (TweenManager* manager = runtime.Modules().Find<TweenManager>())
        return *manager;
    // The hook looks the manager up at every frame, so it never reaches one that has gone.
    runtime.AddHook(FrameHook::AfterUpdate, [&runtime] {
        if (TweenManager* manager = runtime.Modules().Find<TweenManager>()) {
            const Time& time = runtime.GetTime();
            // Both deltas are handed over because each tween picks its own clock through realTime.
            manager->Update(time.DeltaTime(), time.UnscaledDeltaTime());
        }
    });
    return runtime.Modules().Install(std::unique_ptr<TweenManager>(new TweenManager(runtime)));
}

// Update compares this with the stamp taken at creation to recognise a tween made in the current
// frame. Without a runtime the number of updates stands in for the frame count.
std::uint64_t TweenManager::Stamp() const {
    return _runtime ? _runtime->GetTime().FrameCount() : _updates;
}

TweenManager::Record* TweenManager::Live(std::uint32_t index, std::uint32_t generation) {
    if (index >= _records.size())
        return nullptr;
    Record& r = _records[index];
    // Both tests count: the generation turns away handles to an earlier user of the slot, the
    // state turns away a record that is dead but not yet reused.
    return r.generation == generation && r.state == State::Live ? &r : nullptr;
}

const TweenManager::Record* TweenManager::Live(std::uint32_t index, std::uint32_t generation) const {
    return const_cast<TweenManager*>(this)->Live(index, generation);
}

bool TweenManager::Alive(std::uint32_t index, std::uint32_t generation) const {
    return Live(index, generation) != nullptr;
}

TweenManager::Record* TweenManager::Resolve(const TweenRef& ref) {
    TweenManager* manager = ref.Manager();
    return manager ? manager->Live(ref._index, ref._generation) : nullptr;
}

void TweenManager::SetCallback(const TweenRef& ref, std::function<void()> Record::*slot,
                               std::function<void()> callback) {
    Record* r = Resolve(ref);
    if (!r)
        return;
    r->*slot = std::move(callback);
    ++r->edits;
}

// ---------------------------------------------------------------- making tweens

std::uint32_t TweenManager::Allocate(bool sequence) {
    std::uint32_t index;
    if (!_free.empty()) {
        index = _free.back();
        _free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(_records.size());
        // Fire, Advance and MoveTimeline hold references to records across callbacks that can lead
        // here, so the container must keep references valid when it grows at the end.
        _records.emplace_back();
    }
    Record& r = _records[index];
    r.state = State::Live;
    r.sequence = sequence;
    r.ease = _defaultEase;
    r.shape = DefaultEaseShape(_defaultEase);
    r.stamp = Stamp();
    // New tweens go to the back, so updates run in order of creation, whichever slot was reused.
    _active.push_back({index, r.generation});
    return index;
}

Tween TweenManager::Create(Access access, const glm::vec4& end, float duration, const glm::vec4* from,
                           const Object* target) {
    const bool usable = std::visit(
        [from](const auto& a) {
            if constexpr (std::is_same_v<std::decay_t<decltype(a)>, std::monostate>) {
                return false;
            } else {
                // A missing getter is acceptable only with an explicit start value; Capture relies
                // on this and calls the getter without testing it.
                return a.set && (from || a.get);
            }
        },
        access);
    if (!usable) {
        Log::Warning(
            "TWEEN: a tween needs a setter, and a getter when it is given no start value; none was made");
        return Tween();
    }
    const std::uint32_t index = Allocate(false);
    Record& r = _records[index];
    r.access = std::move(access);
    r.to = end;
    // A negative duration becomes zero, and such a tween reaches its end value in its first step.
    r.duration = std::max(0.0f, duration);
    if (from) {
        r.from = *from;
        r.hasFrom = true;
        r.captured = true;
    } else {
        // Reads the start value now. SetDelay and Insert clear the captured flag, so that it is
        // read again when the tween really starts.
        Capture(r);
    }
    if (target) {
        r.target = target;
        r.targetLife = target->GetLifeToken();
    }
    return Tween(*this, index, r.generation);
}

Tween TweenManager::Float(float from, float to, float duration, std::function<void(float)> setter) {
    const glm::vec4 start = Widen(from);
    // The getter may be null here because a start value is always passed.
    return Create(Accessors<float>{nullptr, std::move(setter)}, Widen(to), duration, &start, nullptr);
}

Tween TweenManager::LocalScale(Transform& transform, const glm::vec3& end, float duration) {
    Transform* t = &transform;
    // The lambdas keep a raw pointer. Passing the transform as the target too lets the manager
    // notice its destruction before it calls them.
    return Create(
        Accessors<glm::vec3>{[t] { return t->GetLocalScale(); }, [t](glm::vec3 v) { t->SetLocalScale(v); }},
        Widen(end), duration, nullptr, t);
}

Tween TweenManager::LocalMove(Transform& transform, const glm::vec3& end, float duration, bool snapping) {
    Transform* t = &transform;
    return Create(Accessors<glm::vec3>{[t] { return t->GetLocalPosition(); },
                                       [t](glm::vec3 v) { t->SetLocalPosition(v); }},
                  Widen(end), duration, nullptr, t)
        .SetSnapping(snapping);
}

Tween TweenManager::Move(Transform& transform, const glm::vec3& end, float duration, bool snapping) {
    Transform* t = &transform;
    return Create(Accessors<glm::vec3>{[t] { return t->GetPosition(); },
                                       [t](glm::vec3 v) { t->SetPosition(v); }},
                  Widen(end), duration, nullptr, t)
        .SetSnapping(snapping);
}

Sequence TweenManager::CreateSequence() {
    const std::uint32_t index = Allocate(true);
    return Sequence(*this, index, _records[index].generation);
}

// ---------------------------------------------------------------- sequence contents

TweenManager::Record* TweenManager::EditableSequence(std::uint32_t sequence, std::uint32_t generation,
                                                     const char* operation) {
    Record* s = Live(sequence, generation);
    if (!s)
        return nullptr;
    // Past this point items must not change, because MoveTimeline walks them while callbacks run.
    if (s->position >= 0.0) {
        Log::Warning("TWEEN: {} on a sequence that has already started is ignored", operation);
        return nullptr;
    }
    // The outer sequence has already stored this one's span, so later additions would run past the
    // room reserved for them.
    if (s->owner != None) {
        Log::Warning("TWEEN: {} on a sequence inside another sequence is ignored; fill it before adding it",
                     operation);
        return nullptr;
    }
    return s;
}

void TweenManager::Insert(std::uint32_t sequence, std::uint32_t generation, double at, const TweenRef& tween,
                          bool append) {
    Record* s = Live(sequence, generation);
    // Items store a bare slot index, which means something only within this manager.
    Record* c = tween.Manager() == this ? Live(tween._index, tween._generation) : nullptr;
    if (!s)
        return;
    if (!c) {
        Log::Warning(
            "TWEEN: a tween that has ended, or that belongs to another manager, cannot be added to a "
            "sequence");
        return;
    }
    // Longer cycles cannot arise either: a sequence that already has an owner is refused by
    // EditableSequence, so an outer sequence never gets into one of its own children.
    if (c == s) {
        Log::Warning("TWEEN: a sequence cannot hold itself");
        return;
    }
    if (c->owner != None) {
        Log::Warning("TWEEN: the tween already belongs to a sequence");
        return;
    }
    if (c->position >= 0.0) {
        Log::Warning("TWEEN: a tween that has already started cannot be added to a sequence");
        return;
    }
    // An endless child would give the sequence an infinite duration, and whatever is appended
    // after it would never be reached.
    if (c->loops < 0) {
        Log::Warning("TWEEN: an endless tween inside a sequence plays one loop");
        c->loops = 1;
    }
    at = std::max(0.0, at);
    Item item;
    // With at = 2, delay 0.5, duration 1 and 3 loops, the item starts at 2.5, spans 3 and
    // stretches the sequence to at least 5.5.
    item.time = at + c->delay;
    item.span = Total(*c);
    item.child = tween._index;
    c->owner = sequence;
    c->captured = c->hasFrom;  // taken again when the sequence reaches it
    // The delay now lives in the item's time; keeping it here too would count it twice.
    c->delayLeft = 0.0;
    c->paused = false;
    s->duration = std::max(s->duration, item.time + item.span);
    // Stored without the child's delay, so a joined tween's own delay is measured from the same
    // point.
    if (append)
        s->joinAt = at;
    // Searching for the upper bound keeps items with equal times in the order they were added,
    // which decides who sets a shared value last.
    const auto place = std::upper_bound(s->items.begin(), s->items.end(), item.time,
                                        [](double time, const Item& i) { return time < i.time; });
    s->items.insert(place, std::move(item));
    // The child is still listed in _active. This flag makes the next sweep drop it, and until then
    // Update passes over it because it has an owner.
    _activeHoles = true;
}

void TweenManager::InsertCallback(std::uint32_t sequence, std::uint32_t generation, double at,
                                  std::function<void()> callback) {
    Record* s = Live(sequence, generation);
    if (!s || !callback)
        return;
    Item item;
    item.time = std::max(0.0, at);
    item.callback = std::move(callback);
    // A callback placed beyond the end extends the sequence, otherwise the playhead would never
    // reach it.
    s->duration = std::max(s->duration, item.time);
    const auto place = std::upper_bound(s->items.begin(), s->items.end(), item.time,
                                        [](double time, const Item& i) { return time < i.time; });
    s->items.insert(place, std::move(item));
}

// ---------------------------------------------------------------- playing

int TweenManager::Loops(const Record& r) {
    // A tween of no length cannot loop for ever: it would never give the frame back.
    if (r.loops < 0)
        return r.duration > 0.0 ? -1 : 1;
    return std::max(1, r.loops);
}

double TweenManager::Total(const Record& r) {
    const int loops = Loops(r);
    // Infinity lets callers take a minimum or compare with the end without treating endless tweens
    // separately.
    return loops < 0 ? std::numeric_limits<double>::infinity() : loops * r.duration;
}

TweenManager::LoopPoint TweenManager::PointAt(const Record& r, double position) {
    const int loops = Loops(r);
    // The fraction starts at 1 for the finished case, which leaves it untouched.
    LoopPoint p{0, 0, 1.0, false};
    if (loops >= 0 && position >= Total(r)) {
        p.loop = loops - 1;
        p.done = loops;
        p.finished = true;
    } else if (r.duration > 0.0) {
        // Positions are never negative here, so the cast is the floor.
        const double cycles = position / r.duration;
        // With duration 2 and 3 loops, position 5 is 2.5 cycles: loop 2, two loops done, fraction
        // 0.5. Position 2 already belongs to loop 1 at fraction 0, while position 6 stays in loop
        // 2 and is finished.
        p.loop = static_cast<long long>(cycles);
        p.done = p.loop;
        p.fraction = std::clamp(cycles - static_cast<double>(p.loop), 0.0, 1.0);
    }
    // Odd loops run backwards: 0.25 into loop 1 becomes 0.75. A yoyo of two loops therefore
    // finishes at its start value.
    if (r.loopType == LoopType::Yoyo && p.loop % 2 == 1)
        p.fraction = 1.0 - p.fraction;
    return p;
}

bool TweenManager::TargetGone(const Record& r) const {
    // A tween that was never given a target has no token and is never regarded as orphaned.
    return r.targetLife && !r.targetLife->alive;
}

void TweenManager::Update(float gameDelta, float realDelta) {
    if (_busy > 0) {
        Log::Warning("TWEEN: Update called from inside a tween callback is ignored");
        return;
    }
    if (!_runtime)
        ++_updates;
    const std::uint64_t stamp = Stamp();
    const double game = std::max(0.0f, gameDelta);
    const double real = std::max(0.0f, realDelta);
    ++_busy;
    // Tweens made by callbacks during this update land past `count` and first run in the next one.
    const std::size_t count = _active.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Taken by copy, since a callback run by this step may append to _active.
        const Slot slot = _active[i];
        Record* r = Live(slot.index, slot.generation);
        if (!r || r->owner != None) {
            _activeHoles = true;
            continue;
        }
        // Tested before the paused flag, so a paused tween whose target is gone is killed as well.
        if (TargetGone(*r)) {
            KillRecord(slot.index);
            continue;
        }
        if (r->paused)
            continue;
        // A tween made in this very frame steps by 0, which shows its start value without charging
        // it for time that passed before it existed.
        Step(slot.index, r->stamp == stamp ? 0.0 : (r->realTime ? real : game));
    }
    --_busy;
    // Must follow the decrement, because Sweep returns at once while _busy is above zero.
    Sweep();
}

void TweenManager::Step(std::uint32_t index, double delta) {
    Record& r = _records[index];
    if (r.delayLeft > 0.0) {
        r.delayLeft -= delta;
        if (r.delayLeft > 0.0)
            return;
        // Time left over from the delay goes into the first loop: a delay of 0.1 and a delta of
        // 0.25 start the tween at 0.15.
        delta = -r.delayLeft;
        r.delayLeft = 0.0;
    }
    // A started tween has nothing to do without time. One that has not started goes on even with a
    // delta of 0, so that its start value is set.
    if (r.position >= 0.0 && delta <= 0.0)
        return;
    const double total = Total(r);
    // The negative mark of an unstarted tween counts as 0, and the end is never overshot.
    const double to = std::min(std::max(r.position, 0.0) + delta, total);
    // Advance has already run OnComplete, so the record is only ended here. Children never come
    // this way; they stay alive so that another loop can replay them.
    if (Advance(index, r.position, to, true) && to >= total)
        KillRecord(index);
}

bool TweenManager::Fire(std::uint32_t index, std::function<void()> Record::*callback) {
    Record& r = _records[index];
    // An empty callback counts as success, since false tells the caller that the tween is dead.
    if (!(r.*callback))
        return true;
    const std::uint32_t generation = r.generation;
    const std::uint8_t edits = r.edits;
    // Called from a local, so that the callback may replace itself or kill its tween while it runs.
    std::function<void()> call = std::move(r.*callback);
    // The slot stays empty while the callback runs, so a nested call finds nothing to fire and
    // cannot recurse.
    r.*callback = nullptr;
    GuardedCall(call);
    if (!Alive(index, generation))
        return false;
    if (r.edits == edits)
        r.*callback = std::move(call);
    return true;
}

// Moves a tween from `from` to `to` (seconds since its delay; `from` < 0: not yet played in this pass)
// and runs its callbacks when `notify`. False when the tween was killed meanwhile.
bool TweenManager::Advance(std::uint32_t index, double from, double to, bool notify) {
    Record& r = _records[index];
    const std::uint32_t generation = r.generation;
    // Set before any user code runs, so a callback that completes the tween carries on from the
    // new position.
    r.position = to;
    const LoopPoint point = PointAt(r, to);
    if (r.sequence) {
        if (!AdvanceSequence(index, from, to, notify))
            return false;
    } else {
        // Reached for a tween whose start value must be read when it begins, after a delay or as a
        // child of a sequence.
        if (!r.captured) {
            Capture(r);
            if (!Alive(index, generation))
                return false;
        }
        Apply(r, point);
        if (!Alive(index, generation))
            return false;
    }
    // Silent moves, such as the rewind between two loops, set values but stop here.
    if (!notify)
        return true;
    if (!Fire(index, &Record::onUpdate))
        return false;
    // When moving backwards or standing still, OnUpdate is the only callback to run.
    if (to <= from)
        return true;
    // Sequences are left out because AdvanceSequence fires theirs loop by loop, in between moving
    // the contents.
    if (!r.sequence && r.onStepComplete) {
        // One large step can finish several loops: with duration 1, going from 0.5 to 3.2 fires
        // three times.
        const long long steps = point.done - (from < 0.0 ? 0 : PointAt(r, from).done);
        for (long long i = 0; i < steps; ++i)
            if (!Fire(index, &Record::onStepComplete))
                return false;
    }
    // Moving forwards, `from` is short of the end: the end is reached now.
    if (point.finished)
        return Fire(index, &Record::onComplete);
    return true;
}

void TweenManager::Capture(Record& r) {
    r.captured = true;
    std::visit(
        [&r](const auto& a) {
            using A = std::decay_t<decltype(a)>;
            if constexpr (!std::is_same_v<A, std::monostate>) {
                GuardedCall([&] { r.from = Widen(a.get()); });
            }
        },
        r.access);
}

void TweenManager::Apply(Record& r, const LoopPoint& p) {
    const float e = EvaluateEase(r.ease, static_cast<float>(p.fraction), r.shape);
    // Mixed rather than offset, so that the ends are reached exactly.
    glm::vec4 v = r.from * (1.0f - e) + r.to * e;
    // Each finished loop adds the whole distance: from 0 to 10, halfway through loop 2, linear
    // easing gives 5 + 20 = 25.
    if (r.loopType == LoopType::Incremental)
        v += (r.to - r.from) * static_cast<float>(p.loop);
    // Rounding comes last, so that the loop offset is rounded along with the rest.
    if (r.snapping)
        v = glm::round(v);
    std::visit(
        [&v](const auto& a) {
            using A = std::decay_t<decltype(a)>;
            if constexpr (!std::is_same_v<A, std::monostate>) {
                GuardedCall([&] { a.set(Narrow<typename A::Value>(v)); });
            }
        },
        r.access);
}

// A position of -1 marks a child as not yet played in this pass. Only direct children are marked;
// a nested sequence resets its own when it is next advanced from below 0. The captured flag stays
// set, so later loops start from the same values as the first.
void TweenManager::ResetPass(Record& sequence) {
    sequence.playhead = -1.0;
    for (const Item& item : sequence.items)
        if (item.child != None)
            _records[item.child].position = -1.0;
}

bool TweenManager::AdvanceSequence(std::uint32_t index, double from, double to, bool notify) {
    Record& s = _records[index];
    // Backwards only as the child of a yoyo sequence; the timeline goes straight to its place.
    if (to < from)
        return MoveTimeline(index, s.playhead, PointAt(s, to).fraction * s.duration, false, notify);
    if (from < 0.0)
        ResetPass(s);
    // Walks every loop crossed by this step. With duration 2 and Restart, going from 1.5 to 4.5
    // plays to 2, rewinds, plays all of loop 1, rewinds and plays to 0.5.
    const long long first = from < 0.0 ? 0 : PointAt(s, from).loop;
    const LoopPoint last = PointAt(s, to);
    for (long long k = first; k <= last.loop; ++k) {
        const bool backward = s.loopType == LoopType::Yoyo && k % 2 == 1;
        // A yoyo needs no rewind, because its odd loops bring the playhead back to 0 themselves.
        if (k > first && s.loopType != LoopType::Yoyo) {
            // Puts the children already played back to their start values with no callbacks, so
            // nothing keeps its end value into the next loop.
            if (!MoveTimeline(index, s.playhead, 0.0, false, false))
                return false;
            ResetPass(s);
        }
        // PointAt has already mirrored the fraction for odd yoyo loops: duration 2 at position 3.5
        // gives fraction 0.25 and target 0.5.
        const double target = k == last.loop ? last.fraction * s.duration : (backward ? 0.0 : s.duration);
        if (!MoveTimeline(index, s.playhead, target, true, notify))
            return false;
        // The last loop visited counts as a step only when the sequence is finished; otherwise it
        // is still being played.
        if (notify && (k < last.loop || last.finished) && !Fire(index, &Record::onStepComplete))
            return false;
    }
    return true;
}

// Brings every child of a sequence to its place at `to` on the timeline: forwards in time order,
// backwards in reverse order, so that the child latest in the direction of play sets a shared value.
bool TweenManager::MoveTimeline(std::uint32_t index, double from, double to, bool callbacks, bool notify) {
    Record& s = _records[index];
    const std::uint32_t generation = s.generation;
    const bool forward = to >= from;
    const std::size_t count = s.items.size();
    for (std::size_t j = 0; j < count; ++j) {
        const Item& item = s.items[forward ? j : count - 1 - j];
        if (item.child == None) {
            // Open at the start and closed at the end, so successive steps do not repeat a
            // callback: one at 1.0 runs when going from 0.8 to 1.0 and not from 1.0 to 1.2. The
            // playhead of -1 at the start of a pass lets a callback at 0 run.
            if (callbacks && forward && from < item.time && item.time <= to) {
                // Called in place rather than from a local: the items are fixed once the sequence
                // has started, and a kill does not free the record while _busy is set.
                GuardedCall(item.callback);
                if (!Alive(index, generation))
                    return false;
            }
            continue;
        }
        const std::uint32_t child = item.child;
        Record& c = _records[child];
        if (c.silenced)
            continue;
        if (forward) {
            // A child of no length must be taken at its exact time, or one at the very end of the
            // timeline would never be reached.
            const bool reached = to > item.time || (item.span <= 0.0 && to >= item.time);
            if (!reached)
                continue;
        } else if (c.position < 0.0) {
            continue;
        }
        // An item at 2.5 with span 3 is moved to 1.5 when the timeline stands at 4.
        const double childTo = std::clamp(to - item.time, 0.0, item.span);
        // Leaves out children already in place, so a finished child does not set its end value
        // again over a later one.
        if (childTo == c.position)
            continue;
        if (TargetGone(c)) {
            // The child is skipped for good, but its span stays on the timeline and the others
            // keep their times.
            c.silenced = true;
            continue;
        }
        Advance(child, c.position, childTo, notify);
        // The result of Advance can be ignored, because a child dies only together with its
        // sequence.
        if (!Alive(index, generation))
            return false;
    }
    s.playhead = to;
    return true;
}

// ---------------------------------------------------------------- ending

void TweenManager::CompleteRecord(std::uint32_t index) {
    Record& r = _records[index];
    // A callback that completes the same tween again during its completion is turned away here.
    if (r.state != State::Live || r.completing)
        return;
    if (TargetGone(r)) {
        KillRecord(index);
        Sweep();
        return;
    }
    const std::uint32_t generation = r.generation;
    // Holds back the release of slots while Advance works with references to this record.
    ++_busy;
    r.completing = true;
    r.delayLeft = 0.0;
    // Turns an endless tween into one that ends with its current loop: at position 3.5 with
    // duration 1, three loops are done, so loops becomes 4. This must precede Total, which would
    // otherwise be infinite.
    if (Loops(r) < 0)
        r.loops = static_cast<int>(PointAt(r, std::max(r.position, 0.0)).done + 1);
    const double total = Total(r);
    // When called from OnComplete the position is already at the end, so the callbacks are not run
    // a second time.
    if (r.position < total)
        Advance(index, r.position, total, true);
    if (Alive(index, generation))
        KillRecord(index);
    --_busy;
    Sweep();
}

void TweenManager::KillRecord(std::uint32_t index) {
    Record& r = _records[index];
    if (r.state != State::Live)
        return;
    r.state = State::Dead;
    // Makes every existing handle inert at once, even if the slot is released later.
    ++r.generation;
    // Children hold slots of their own and would never be released if they did not end with their
    // sequence.
    for (const Item& item : r.items)
        if (item.child != None)
            KillRecord(item.child);
    _activeHoles = true;
    if (_busy > 0) {
        // The record may own the very callback that is running, so destroying it has to wait. The
        // state test above keeps an index from being queued twice.
        _pendingRelease.push_back(index);
    } else {
        Release(index);
    }
}

void TweenManager::Release(std::uint32_t index) {
    Record& r = _records[index];
    // The generation outlives the reset; starting again from its initial value would let old
    // handles match a new tween in this slot.
    const std::uint32_t generation = r.generation;
    r = Record();
    r.generation = generation;
    _free.push_back(index);
}

void TweenManager::Sweep() {
    if (_busy > 0)
        return;
    for (const std::uint32_t index : _pendingRelease)
        Release(index);
    _pendingRelease.clear();
    if (!_activeHoles)
        return;
    std::erase_if(_active, [this](const Slot& slot) {
        const Record* r = Live(slot.index, slot.generation);
        return !r || r->owner != None;
    });
    _activeHoles = false;
}

// Collects the matches first and ends them afterwards, because completing a tween runs callbacks
// and sweeps, both of which can change _active.
template <class Match>
int TweenManager::KillWhere(Match match, bool complete) {
    std::vector<Slot> found;
    for (const Slot& slot : _active)
        if (const Record* r = Live(slot.index, slot.generation); r && r->owner == None && match(*r))
            found.push_back(slot);
    int ended = 0;
    for (const Slot& slot : found) {
        // A callback of an earlier match may have ended this one already; it is then not counted.
        if (!Live(slot.index, slot.generation))
            continue;
        ++ended;
        if (complete) {
            CompleteRecord(slot.index);
        } else {
            KillRecord(slot.index);
        }
    }
    Sweep();
    return ended;
}

int TweenManager::Kill(const TweenId& id, bool complete) {
    // Two empty ids compare equal, so without this test an empty id would match tweens whose id is
    // empty.
    if (!id.IsSet())
        return 0;
    return KillWhere([&id](const Record& r) { return r.id == id; }, complete);
}

int TweenManager::KillTarget(const Object& target, bool complete) {
    const void* address = &target;
    return KillWhere([address](const Record& r) { return r.target == address; }, complete);
}

// Children are not matched separately: a sequence counts as one and takes its contents with it.
int TweenManager::KillAll(bool complete) {
    return KillWhere([](const Record&) { return true; }, complete);
}

int TweenManager::ActiveCount() const {
    int count = 0;
    // Dead and owned entries may linger here until the next sweep, so the size of the list would
    // be too high. Paused and delayed tweens are counted.
    for (const Slot& slot : _active)
        if (const Record* r = Live(slot.index, slot.generation); r && r->owner == None)
            ++count;
    return count;
}

}  // namespace Engine
