#include "backends/gl/ParticleSimulation.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Backends {

namespace {

constexpr std::uint64_t kSteadyStream = 1ULL << 63;  // keeps steady particles apart from the burst

std::uint64_t Mix(std::uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

float Unit(std::uint64_t bits) {
    return static_cast<float>(bits >> 40) / static_cast<float>(1ULL << 24);
}

void Emit(const EmitterState& e, glm::vec3 origin, std::uint64_t id, double age, std::vector<Particle>& out) {
    const std::uint64_t h1 = Mix(e.seed ^ Mix(id + 1));
    const std::uint64_t h2 = Mix(h1);
    // Uniform over the sphere: height uniform in [-1, 1], angle uniform round it.
    const float z = 2.0f * Unit(h1) - 1.0f;
    const float angle = 2.0f * std::numbers::pi_v<float> * Unit(h2);
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    const glm::vec3 dir(r * std::cos(angle), z, r * std::sin(angle));
    const float speed = e.speed * (0.6f + 0.4f * Unit(Mix(h2)));
    const auto t = static_cast<float>(age);
    Particle p;
    p.position = origin + dir * speed * t + glm::vec3(0.0f, -0.5f * e.gravity * t * t, 0.0f);
    p.velocity = dir * speed + glm::vec3(0.0f, -e.gravity * t, 0.0f);
    p.size = e.size;
    p.color = e.color;
    p.color.a *= std::clamp(1.0f - t / std::max(e.lifetime, 1e-6f), 0.0f, 1.0f);
    out.push_back(p);
}

}  // namespace

void SimulateParticles(const EmitterState& e, glm::vec3 origin, double now, std::size_t limit,
                       std::vector<Particle>& out) {
    if (!(e.lifetime > 0.0f) || limit == 0 || now < e.playTime)
        return;
    const double life = e.lifetime;
    std::size_t budget = limit;
    // Steady particles k = 0, 1, ... leave at playTime + (k + 0.5) / rate; only the last lifetime's worth
    // can still fly, so only those are visited, newest first.
    if (e.rate > 0.0f) {
        const double end = std::min(e.stopTime, now);
        const double rate = e.rate;
        const double last = std::ceil((end - e.playTime) * rate - 0.5) - 1.0;
        const double first = std::max(0.0, std::floor((now - life - e.playTime) * rate - 0.5) + 1.0);
        for (double k = last; k >= first && budget > 0; k -= 1.0) {
            const double age = now - (e.playTime + (k + 0.5) / rate);
            if (age < 0.0 || age >= life)
                continue;
            Emit(e, origin, static_cast<std::uint64_t>(k) | kSteadyStream, age, out);
            --budget;
        }
    }
    if (e.burst <= 0)
        return;
    // Bursts n = 0, 1, ... leave at playTime + n * burstEvery while the effect emits; only those of the
    // last lifetime can still fly, newest first.
    const double every = e.burstEvery > 0.0 ? std::max(e.burstEvery, 1e-3) : 0.0;
    double last = 0.0, first = 0.0;
    if (every > 0.0) {
        const double end = std::min(e.stopTime, now);
        last = std::floor((end - e.playTime) / every);
        if (last > 0.0 && e.playTime + last * every >= e.stopTime)
            last -= 1.0;
        first = std::max(0.0, std::ceil((now - life - e.playTime) / every));
    }
    for (double n = last; n >= first && budget > 0; n -= 1.0) {
        const double burstAge = now - (e.playTime + n * every);
        if (burstAge < 0.0 || burstAge >= life)
            continue;
        const std::uint64_t base = static_cast<std::uint64_t>(n) << 32;
        for (int i = 0; i < e.burst && budget > 0; ++i, --budget)
            Emit(e, origin, base | static_cast<std::uint64_t>(i), burstAge, out);
    }
}

}  // namespace Backends
