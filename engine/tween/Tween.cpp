/*
 * Implements the handles through which callers steer tweens. A handle holds no tween state: each
 * call looks the record up again by index and generation, and does nothing when that lookup fails.
 * Settings are written straight into the record, while ending a tween and filling a sequence are
 * passed on to the manager. Requests that come too late, or that concern a tween owned by a
 * sequence, are refused with a warning where they would upset a timeline already laid out.
 */
#include "engine/tween/Tween.hpp"

#include <algorithm>

#include "engine/core/Log.hpp"
#include "engine/tween/TweenManager.hpp"

namespace Engine {

// The handle shares ownership of the life token, so the token can still be read after the manager
// has been destroyed.
TweenRef::TweenRef(TweenManager& manager, std::uint32_t index, std::uint32_t generation)
    : _manager(&manager), _managerLife(manager._life), _index(index), _generation(generation) {}

// The token is tested before the raw pointer is handed out. A default-made handle has no token and
// yields null as well.
TweenManager* TweenRef::Manager() const {
    return _managerLife && _managerLife->alive ? _manager : nullptr;
}

bool TweenRef::IsActive() const {
    return TweenManager::Resolve(*this) != nullptr;
}

// A tween still waiting for its delay counts as playing, since the paused flag alone decides.
bool TweenRef::IsPlaying() const {
    const auto* r = TweenManager::Resolve(*this);
    return r && !r->paused;
}

float TweenRef::Duration() const {
    const auto* r = TweenManager::Resolve(*this);
    return r ? static_cast<float>(r->duration) : 0.0f;
}

void TweenRef::Pause() {
    if (auto* r = TweenManager::Resolve(*this))
        r->paused = true;
}

void TweenRef::Play() {
    if (auto* r = TweenManager::Resolve(*this))
        r->paused = false;
}

void TweenRef::Kill(bool complete) {
    TweenManager* m = Manager();
    auto* r = TweenManager::Resolve(*this);
    if (!r)
        return;
    // The sequence refers to its children by slot index alone, so a child ended by itself would
    // leave the timeline pointing at a slot that another tween can take over.
    if (r->owner != TweenManager::None) {
        Log::Warning("TWEEN: a tween inside a sequence ends with its sequence; kill the sequence instead");
        return;
    }
    if (complete) {
        m->CompleteRecord(_index);
    } else {
        // KillRecord leaves the clean-up to its caller, whereas CompleteRecord sweeps by itself.
        // Inside a callback the sweep does nothing and the running update or completion does it
        // later.
        m->KillRecord(_index);
        m->Sweep();
    }
}

void TweenRef::Complete() {
    Kill(true);
}

void TweenRef::DoSetDelay(float seconds) {
    auto* r = TweenManager::Resolve(*this);
    if (!r)
        return;
    // A position of 0 or more means the first loop has begun. For a child, the delay is already
    // part of its time on the timeline.
    if (r->owner != TweenManager::None || r->position >= 0.0) {
        Log::Warning("TWEEN: SetDelay on a tween that has started or belongs to a sequence is ignored");
        return;
    }
    r->delay = std::max(0.0f, seconds);
    r->delayLeft = r->delay;
    // The start value is taken when the delay runs out.
    if (r->delay > 0.0f && !r->hasFrom)
        r->captured = false;
}

void TweenRef::DoSetEase(Ease ease, const EaseShape* shape) {
    if (auto* r = TweenManager::Resolve(*this)) {
        r->ease = ease;
        r->shape = shape ? *shape : DefaultEaseShape(ease);
    }
}

void TweenRef::DoSetLoops(int loops, LoopType type) {
    auto* r = TweenManager::Resolve(*this);
    if (!r)
        return;
    // The child's span was worked out from its loop count when it was added and is not worked out
    // again.
    if (r->owner != TweenManager::None) {
        Log::Warning(
            "TWEEN: SetLoops on a tween inside a sequence is ignored; set it before adding the tween");
        return;
    }
    // Zero becomes one loop, and a negative count such as -5 becomes -1, the mark for endless.
    r->loops = loops < 0 ? -1 : std::max(1, loops);
    r->loopType = type;
}

void TweenRef::DoSetRealTime(bool realTime) {
    if (auto* r = TweenManager::Resolve(*this))
        r->realTime = realTime;
}

void TweenRef::DoSetSnapping(bool snapping) {
    if (auto* r = TweenManager::Resolve(*this))
        r->snapping = snapping;
}

void TweenRef::DoSetId(TweenId id) {
    if (auto* r = TweenManager::Resolve(*this))
        r->id = std::move(id);
}

void TweenRef::DoSetTarget(const Object& target) {
    if (auto* r = TweenManager::Resolve(*this)) {
        // The address serves for comparison in KillTarget; whether the object still exists is read
        // from the token.
        r->target = &target;
        r->targetLife = target.GetLifeToken();
    }
}

void TweenRef::DoOnComplete(std::function<void()> callback) {
    TweenManager::SetCallback(*this, &TweenManager::Record::onComplete, std::move(callback));
}

void TweenRef::DoOnUpdate(std::function<void()> callback) {
    TweenManager::SetCallback(*this, &TweenManager::Record::onUpdate, std::move(callback));
}

void TweenRef::DoOnStepComplete(std::function<void()> callback) {
    TweenManager::SetCallback(*this, &TweenManager::Record::onStepComplete, std::move(callback));
}

// ---------------------------------------------------------------- sequences

Sequence& Sequence::Append(const TweenRef& tween) {
    // The current duration is the append position. Appending a tween with delay 0.5 and length 1
    // to a sequence of 2 seconds makes it run from 2.5 to 3.5.
    if (TweenManager* m = Manager())
        if (auto* s = m->EditableSequence(_index, _generation, "Append"))
            m->Insert(_index, _generation, s->duration, tween, true);
    return *this;
}

Sequence& Sequence::Join(const TweenRef& tween) {
    // joinAt moves only when a tween is appended, so several joins in a row share one start, and
    // an interval added in between does not shift it.
    if (TweenManager* m = Manager())
        if (auto* s = m->EditableSequence(_index, _generation, "Join"))
            m->Insert(_index, _generation, s->joinAt, tween, false);
    return *this;
}

Sequence& Sequence::Insert(float seconds, const TweenRef& tween) {
    if (TweenManager* m = Manager())
        if (m->EditableSequence(_index, _generation, "Insert"))
            m->Insert(_index, _generation, seconds, tween, false);
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    // An interval is nothing but added length; no item is stored for it, and a negative value adds
    // nothing.
    if (TweenManager* m = Manager())
        if (auto* s = m->EditableSequence(_index, _generation, "AppendInterval"))
            s->duration += std::max(0.0f, seconds);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    if (TweenManager* m = Manager())
        if (auto* s = m->EditableSequence(_index, _generation, "AppendCallback"))
            m->InsertCallback(_index, _generation, s->duration, std::move(callback));
    return *this;
}

Sequence& Sequence::InsertCallback(float seconds, std::function<void()> callback) {
    // The manager's InsertCallback does not check whether the sequence has started, so the check
    // has to be made here.
    if (TweenManager* m = Manager())
        if (m->EditableSequence(_index, _generation, "InsertCallback"))
            m->InsertCallback(_index, _generation, seconds, std::move(callback));
    return *this;
}

}  // namespace Engine
