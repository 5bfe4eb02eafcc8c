#pragma once

#include <glm/glm.hpp>
#include <string>

#include "engine/core/Component.hpp"
#include "engine/core/Fields.hpp"

namespace Engine {

// A particle emitter: sparks, shattering glass, fireworks. Play starts emission; a non-looping effect
// emits for `duration` seconds of game time and then stops by itself; every particle flies for
// `lifetime` seconds after it left. The state is worked out from the game clock when read, so the
// effect freezes with the clock (time scale 0) and costs nothing per frame; the renderer draws the
// particles from the fields below and GetPlayTime / GetStopTime.
//
// Play and Stop act on the effects of the object's children as well unless told otherwise, so an
// effect made of several emitters starts and stops as one. An effect on an inactive object does not
// play; switching its object off clears it.
class ParticleEffect final : public Component {
public:
    enum class StopBehaviour {
        StopEmitting,          // particles already flying finish their lives
        StopEmittingAndClear,  // they vanish too
    };

    ParticleEffect() = default;
    // Copies the designer data; the copy has not played.
    ParticleEffect(const ParticleEffect& other);

    // Starts emission from the beginning, unless the effect is emitting already.
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, StopBehaviour behaviour = StopBehaviour::StopEmitting);
    // Removes the particles in flight; emission goes on if it was running.
    void Clear(bool withChildren = true);

    // Emitting now.
    bool IsPlaying() const;
    // Emitting, or with particles still flying.
    bool HasLiveParticles() const;
    // Times emission was started by Play.
    int GetPlayCount() const { return _playCount; }
    // Game time of the last start of emission and of its end (the end lies ahead while it emits;
    // infinite for a looping effect that emits).
    double GetPlayTime() const { return _playedAt; }
    double GetStopTime() const;

    void DescribeFields(FieldVisitor& f) override;

    // The bounds of the scene data: at most MaxRate * MaxLifetime + MaxBurst particles fly at once.
    static constexpr float MaxSeconds = 600.0f;
    static constexpr float MaxRate = 500.0f;
    static constexpr int MaxBurst = 500;
    static constexpr float MaxLifetime = 10.0f;

    // Scene data.
    float duration = 1.0f;  // game seconds of emission per play
    bool looping = false;
    bool playOnAwake = false;  // plays each time the object becomes active
    glm::vec4 color{1.0f};
    std::string picture;    // particle picture; empty: a soft round dot
    float rate = 10.0f;     // particles per second of emission
    int burst = 0;          // particles released at once when emission starts
    float lifetime = 1.0f;  // seconds a particle flies
    float size = 0.1f;      // world units
    float speed = 1.0f;     // world units per second, away from the object
    float gravity = 0.0f;   // downward pull, world units per second squared

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    template <class F>
    void ForEachEffect(bool withChildren, F&& act);
    void PlayOwn();
    void StopOwn(StopBehaviour behaviour);
    double Now() const;

    bool _emitting = false;  // until Stop; a non-looping effect also ends at _playedAt + duration
    bool _played = false;
    double _playedAt = 0.0;
    double _stoppedAt = 0.0;   // while not _emitting
    double _clearedAt = -1.0;  // particles emitted before this are gone
    int _playCount = 0;
};

}  // namespace Engine
