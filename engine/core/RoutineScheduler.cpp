/*
 * Runs coroutines in two passes, one for the frame and one for its end, resuming those whose wait
 * is over. A co_await stores a wait in the coroutine's promise; IsReady tests it in a later pass
 * and Step resumes the body up to its next wait. The scheduler owns every started coroutine frame
 * through its entry, while _byId finds the live ones by id. Ended entries stay in the list until
 * Compact, so that loops over it are not disturbed.
 */
#include "engine/core/RoutineScheduler.hpp"

#include <algorithm>

#include "engine/core/Component.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Guarded.hpp"
#include "engine/core/Time.hpp"

namespace Engine {

namespace {
RoutineWait& WaitOf(Routine::Handle h) { return h.promise().wait; }
}  // namespace

RoutineScheduler::~RoutineScheduler() { Clear(); }

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
    return RoutineHandle{Launch(owner, std::move(routine), 0)};
}

// The child takes its parent's owner, so stopping the component's routines ends both. A result of
// 0 means that there is nothing to wait for.
std::uint64_t RoutineScheduler::StartChild(Routine::Handle parent, Routine child) {
    auto it = _byId.find(parent.promise().id);
    if (it == _byId.end()) return 0;
    return Launch(*it->second->owner, std::move(child), it->first);
}

std::uint64_t RoutineScheduler::Launch(Component& owner, Routine routine, std::uint64_t parent) {
    Routine::Handle h = routine.Release();
    if (!h) return 0;
    auto entry = std::make_unique<Entry>();
    entry->handle = h;
    entry->owner = &owner;
    entry->id = _nextId++;
    entry->parent = parent;
    h.promise().scheduler = this;
    h.promise().id = entry->id;
    Entry& e = *entry;
    // Registered before the first step, because the body may await a child at once, and StartChild
    // looks its parent up here through the scheduler and id set in the promise.
    _byId.emplace(e.id, &e);
    _entries.push_back(std::move(entry));
    ++owner._routineCount;
    // A routine runs at once up to its first wait, as if its body were called directly.
    return Step(e) ? e.id : 0;
}

// Returns whether the routine is still alive. The running flag makes a Kill from inside the body
// only mark the entry, since a coroutine frame must not be destroyed while it executes; the dead
// check then finishes the job.
bool RoutineScheduler::Step(Entry& entry) {
    entry.running = true;
    entry.handle.resume();
    entry.running = false;
    if (entry.dead) {
        Kill(entry);
        return false;
    }
    if (entry.handle.done()) {
        // The error ends here under the owner's name. It does not reach an awaiting parent, which
        // goes on as if the child had finished normally.
        if (auto error = entry.handle.promise().error)
            Guarded(
                "ROUTINE", [&] { return fmt::format("the routine on \"{}\"", entry.owner->GetName()); },
                [&] { std::rethrow_exception(error); });
        Kill(entry);
        return false;
    }
    return true;
}

void RoutineScheduler::Kill(Entry& entry) {
    entry.dead = true;
    if (entry.running) return;  // destroyed by Step once it has suspended
    if (!entry.handle) return;
    const std::uint64_t id = entry.id;
    // Children belong to the frame being destroyed (the parent awaits them).
    for (auto& other : _entries)
        if (other->handle && !other->dead && other->parent == id) Kill(*other);
    entry.handle.destroy();
    entry.handle = {};
    // Losing its id is also what ends a parent's wait for this routine, whether it finished or was
    // stopped.
    _byId.erase(id);
    // Balances the increment in Launch. The owner must therefore outlive its entries.
    if (entry.owner->_routineCount > 0) --entry.owner->_routineCount;
    // Not erased here: Kill can run inside loops over _entries, including its own.
    _needsCompact = true;
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    auto it = _byId.find(handle.id);
    if (it != _byId.end()) Kill(*it->second);
}

void RoutineScheduler::StopAllOf(const Component& owner) {
    // The count spares components without routines a walk through the whole list.
    if (owner._routineCount == 0) return;
    for (auto& e : _entries)
        if (e->handle && !e->dead && e->owner == &owner) Kill(*e);
}

bool RoutineScheduler::IsReady(const Entry& entry, bool endOfFrame) const {
    const RoutineWait& w = WaitOf(entry.handle);
    const std::uint64_t frame = _time.FrameCount();
    // The end-of-frame pass takes only this kind of wait, and the ordinary pass refuses it below.
    if (endOfFrame) return w.kind == RoutineWait::Kind::EndOfFrame && frame >= w.frame;
    switch (w.kind) {
        case RoutineWait::Kind::None: return true;
        case RoutineWait::Kind::Frames: return frame >= w.frame;
        case RoutineWait::Kind::GameSeconds: return frame >= w.frame && _time.GameTime() >= w.target;
        case RoutineWait::Kind::RealSeconds: return frame >= w.frame && _time.RealTime() >= w.target;
        // The frame test comes first, so the condition is not called in the frame in which the
        // wait began.
        case RoutineWait::Kind::Until: return frame >= w.frame && w.until && w.until();
        case RoutineWait::Kind::Child: return !_byId.contains(w.child);
        case RoutineWait::Kind::EndOfFrame: return false;
    }
    return false;
}

void RoutineScheduler::ResumePhase(bool endOfFrame) {
    _inEndOfFrame = endOfFrame;
    // Routines started while the phase runs first wait for the next pass.
    const std::size_t count = _entries.size();
    // Goes by index because a resumed body can start routines and grow the list. A child stands
    // after its parent, so when it finishes in its turn, the parent goes on in the next frame's
    // pass.
    for (std::size_t i = 0; i < count; ++i) {
        Entry& e = *_entries[i];
        if (!e.handle || e.dead || e.running) continue;
        bool ready = false;
        if (!Guarded(
                "ROUTINE",
                [&] { return fmt::format("the wait condition of a routine on \"{}\"", e.owner->GetName()); },
                [&] { ready = IsReady(e, endOfFrame); })) {
            // A condition that throws ends its routine; otherwise it would be asked again in each
            // pass.
            Kill(e);
            continue;
        }
        if (ready) Step(e);
    }
    _inEndOfFrame = false;
    Compact();
}

void RoutineScheduler::ResumeFramePhase() { ResumePhase(false); }
void RoutineScheduler::ResumeEndOfFramePhase() { ResumePhase(true); }

void RoutineScheduler::Compact() {
    if (!_needsCompact) return;
    std::erase_if(_entries, [](const std::unique_ptr<Entry>& e) { return !e->handle && !e->running; });
    _needsCompact = false;
}

// Destroys the frames directly, without the deferral in Kill, so no routine may be running at the
// time.
void RoutineScheduler::Clear() {
    for (auto& e : _entries) {
        if (e->handle) {
            e->handle.destroy();
            e->handle = {};
            if (e->owner->_routineCount > 0) --e->owner->_routineCount;
        }
    }
    _entries.clear();
    _byId.clear();
}

namespace Detail {
void WaitAwaiter::await_suspend(Routine::Handle h) {
    auto& p = h.promise();
    const Time& time = p.scheduler->GetTime();
    const std::uint64_t next = time.FrameCount() + 1;
    switch (wait.kind) {
        // Until now target held a duration; here it becomes a clock value. Awaiting 0.5 s at game
        // time 10.0 in frame 100 gives target 10.5 and frame 101, and both must be reached.
        case RoutineWait::Kind::GameSeconds: wait.target += time.GameTime(); break;
        case RoutineWait::Kind::RealSeconds: wait.target += time.RealTime(); break;
        default: break;
    }
    wait.frame = next;
    // Awaited in frame 100's ordinary pass, this ends with frame 100; awaited during its
    // end-of-frame pass, it ends with frame 101.
    if (wait.kind == RoutineWait::Kind::EndOfFrame && !p.scheduler->InEndOfFramePhase())
        wait.frame = time.FrameCount();
    p.wait = std::move(wait);
}
}  // namespace Detail

bool Routine::await_suspend(Handle parent) {
    RoutineScheduler* scheduler = parent.promise().scheduler;
    // The child runs to its first wait inside this call. The parent still counts as running, so a
    // child that stops it only marks it.
    const std::uint64_t child = scheduler->StartChild(parent, std::move(*this));
    if (child == 0) return false;  // finished at once: the parent goes straight on
    parent.promise().wait = RoutineWait{RoutineWait::Kind::Child, 0.0, 0, child, {}};
    return true;
}

Detail::WaitAwaiter WaitForSeconds(float seconds) {
    // The duration travels in target, as the clock is known only once a routine awaits this.
    return {RoutineWait{RoutineWait::Kind::GameSeconds, static_cast<double>(seconds), 0, 0, {}}};
}
Detail::WaitAwaiter WaitForSecondsRealtime(float seconds) {
    return {RoutineWait{RoutineWait::Kind::RealSeconds, static_cast<double>(seconds), 0, 0, {}}};
}
Detail::WaitAwaiter NextFrame() { return {RoutineWait{RoutineWait::Kind::Frames, 0.0, 0, 0, {}}}; }
Detail::WaitAwaiter WaitForEndOfFrame() { return {RoutineWait{RoutineWait::Kind::EndOfFrame, 0.0, 0, 0, {}}}; }
Detail::WaitAwaiter WaitUntil(std::function<bool()> condition) {
    return {RoutineWait{RoutineWait::Kind::Until, 0.0, 0, 0, std::move(condition)}};
}
Detail::WaitAwaiter WaitWhile(std::function<bool()> condition) {
    return WaitUntil([c = std::move(condition)] { return !c(); });
}

}  // namespace Engine
