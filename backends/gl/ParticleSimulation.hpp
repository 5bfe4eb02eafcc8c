#pragma once

#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace Backends {

// What an emitter is, for drawing: its designer fields and when it emitted (see Engine::ParticleEffect).
struct EmitterState {
    double playTime = 0.0;
    double stopTime = 0.0;  // infinite while a looping effect emits
    float rate = 0.0f;
    int burst = 0;
    float lifetime = 1.0f;
    float size = 0.1f;
    float speed = 1.0f;
    float gravity = 0.0f;
    glm::vec4 color{1.0f};
    std::uint64_t seed = 0;  // picks each particle's direction
    // Above 0: the burst leaves again every so many seconds while the effect emits (a looping effect's
    // bursts, fireworks going off one after another); 0: once, at the play time.
    double burstEvery = 0.0;
};

struct Particle {
    glm::vec3 position;
    float size;
    glm::vec4 color;
    glm::vec3 velocity;  // where it is heading now, world units per second
};

// The particles flying at game time `now`, worked out from the emitter's state alone, so that the same
// state and time always give the same picture and nothing is stepped per frame. The burst leaves at the
// play time, the steady particles evenly spaced from then until the stop time; each flies straight from
// `origin` in a direction of its own at 60 to 100 % of the speed, falls with gravity and fades out over
// its life. With burstEvery the burst leaves again at each such step until the stop time, every burst
// in directions of its own. At most `limit` particles are given, the newest ones.
void SimulateParticles(const EmitterState& emitter, glm::vec3 origin, double now, std::size_t limit,
                       std::vector<Particle>& out);

}  // namespace Backends
