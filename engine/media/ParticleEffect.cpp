/*
 * Keeps an emitter's state as a few game-time stamps and answers queries by comparing them with
 * the clock. Play, Stop and Clear reach this effect and those below it through ForEachEffect,
 * while OnEnable and OnDisable touch this one alone. _emitting may stay true after a timed run has
 * ended, so IsPlaying also checks GetStopTime.
 */
#include "engine/media/ParticleEffect.hpp"

#include <algorithm>
#include <limits>
#include <vector>

#include "engine/core/Runtime.hpp"

namespace Engine {

namespace {

// Walks every depth, a parent's effects before its children's; the starting object's own
// components are not gathered.
void CollectBelow(const Transform& transform, std::vector<ParticleEffect*>& out) {
    for (const Transform* child : transform.GetChildren()) {
        child->GetGameObject().GetComponents(out);
        CollectBelow(*child, out);
    }
}

}  // namespace

// A new data field must be added to this list by hand, or copies get its default.
ParticleEffect::ParticleEffect(const ParticleEffect& other)
    : Component(other),
      duration(other.duration),
      looping(other.looping),
      playOnAwake(other.playOnAwake),
      color(other.color),
      picture(other.picture),
      rate(other.rate),
      burst(other.burst),
      lifetime(other.lifetime),
      size(other.size),
      speed(other.speed),
      gravity(other.gravity) {}

void ParticleEffect::DescribeFields(FieldVisitor& f) {
    f("duration", duration, Range(0.0f, MaxSeconds));
    f("looping", looping);
    f("playOnAwake", playOnAwake);
    f("color", color);
    f("picture", picture);
    f("rate", rate, Range(0.0f, MaxRate));
    f("burst", burst, Range(0, MaxBurst));
    f("lifetime", lifetime, Range(0.0f, MaxLifetime));
    f("size", size, Range(0.0f, 100.0f));
    f("speed", speed, Range(0.0f, 1000.0f));
    f("gravity", gravity, Range(-1000.0f, 1000.0f));
}

template <class F>
void ParticleEffect::ForEachEffect(bool withChildren, F&& act) {
    act(*this);
    if (!withChildren)
        return;
    std::vector<ParticleEffect*> below;
    CollectBelow(GetTransform(), below);
    for (ParticleEffect* effect : below)
        act(*effect);
}

void ParticleEffect::Play(bool withChildren) {
    ForEachEffect(withChildren, [](ParticleEffect& e) { e.PlayOwn(); });
}

void ParticleEffect::Stop(bool withChildren, StopBehaviour behaviour) {
    ForEachEffect(withChildren, [behaviour](ParticleEffect& e) { e.StopOwn(behaviour); });
}

void ParticleEffect::Clear(bool withChildren) {
    ForEachEffect(withChildren, [](ParticleEffect& e) { e._clearedAt = e.Now(); });
}

void ParticleEffect::PlayOwn() {
    // A timed effect that ran out can start again without a Stop, since IsPlaying is false by
    // then.
    if (!IsActiveAndEnabled() || IsPlaying())
        return;
    _emitting = true;
    _played = true;
    _playedAt = Now();
    ++_playCount;
}

void ParticleEffect::StopOwn(StopBehaviour behaviour) {
    const double now = Now();
    if (_emitting) {
        // Read while _emitting is still set, as GetStopTime would otherwise return the previous
        // stop. Played at 10 for 2 seconds and stopped at 15, the effect records 12; a looping one
        // records 15.
        _stoppedAt = std::min(now, GetStopTime());
        _emitting = false;
    }
    // Emission has ended by `now`, so this stamp makes HasLiveParticles false at once.
    if (behaviour == StopBehaviour::StopEmittingAndClear)
        _clearedAt = now;
}

double ParticleEffect::Now() const {
    return GetRuntime().GetTime().GameTime();
}

double ParticleEffect::GetStopTime() const {
    if (!_emitting)
        return _stoppedAt;
    if (looping)
        return std::numeric_limits<double>::infinity();
    // A negative duration counts as 0, so such an effect is never seen playing.
    return _playedAt + std::max(0.0f, duration);
}

bool ParticleEffect::IsPlaying() const {
    return _emitting && Now() < GetStopTime();
}

bool ParticleEffect::HasLiveParticles() const {
    if (!_played || (rate <= 0.0f && burst <= 0))
        return false;
    if (rate > 0.0f && IsPlaying())
        return true;
    // The newest particle left when emission ended or, without a steady rate, with the burst at its start.
    const double newest = rate > 0.0f ? GetStopTime() : _playedAt;
    // With a steady rate, a run from 10 to 12 and lifetime 1, this holds until 13. A clear at 11
    // leaves it true, as later particles remain; one at 12 ends it.
    return _clearedAt < newest && Now() < newest + lifetime;
}

void ParticleEffect::OnEnable() {
    if (playOnAwake)
        PlayOwn();
}

void ParticleEffect::OnDisable() {
    StopOwn(StopBehaviour::StopEmittingAndClear);
}

}  // namespace Engine
