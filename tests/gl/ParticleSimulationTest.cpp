#include <gtest/gtest.h>

#include <limits>

#include "backends/gl/ParticleSimulation.hpp"

using Backends::EmitterState;
using Backends::Particle;
using Backends::SimulateParticles;

namespace {

std::vector<Particle> At(const EmitterState& e, double now, std::size_t limit = 100000) {
    std::vector<Particle> out;
    SimulateParticles(e, glm::vec3(0.0f), now, limit, out);
    return out;
}

EmitterState Steady() {
    EmitterState e;
    e.playTime = 10.0;
    e.stopTime = 12.0;
    e.rate = 50.0f;
    e.lifetime = 1.0f;
    e.speed = 2.0f;
    e.seed = 7;
    return e;
}

TEST(ParticleSimulation, CountFollowsRateLifetimeAndStop) {
    const EmitterState e = Steady();
    struct Case {
        double now;
        std::size_t count;
    };
    const Case cases[] = {
        {9.0, 0},    // before the play
        {10.5, 25},  // half a second of emission
        {11.5, 50},  // a full lifetime's worth
        {12.5, 25},  // emission has stopped; the last half second's particles fly on
        {13.01, 0},  // all have landed
    };
    for (const Case& c : cases)
        EXPECT_EQ(At(e, c.now).size(), c.count) << "at " << c.now;
}

TEST(ParticleSimulation, BurstLeavesAtThePlayAndLoopsRunOn) {
    EmitterState e;
    e.playTime = 1.0;
    e.stopTime = std::numeric_limits<double>::infinity();
    e.burst = 30;
    e.rate = 10.0f;
    e.lifetime = 2.0f;
    EXPECT_EQ(At(e, 2.0).size(), 30u + 10u);
    EXPECT_EQ(At(e, 1000.0).size(), 20u);  // the burst is long gone; steady particles keep coming
    EXPECT_EQ(At(e, 1000.0, 5).size(), 5u);
}

TEST(ParticleSimulation, ParticlesFlyOutFallAndFadeTheSameWayEveryTime) {
    EmitterState e = Steady();
    const auto a = At(e, 11.0), b = At(e, 11.0);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].position, b[i].position);
        EXPECT_LE(glm::length(a[i].position), e.speed * e.lifetime + 1e-4f);
        EXPECT_GE(a[i].color.a, 0.0f);
        EXPECT_LE(a[i].color.a, 1.0f);
    }
    // The newest particle is the most opaque.
    EXPECT_GT(a.front().color.a, a.back().color.a);

    e.gravity = 10.0f;
    const auto falling = At(e, 11.0);
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_LT(falling[i].position.y, a[i].position.y + 1e-6f);
    e.seed = 8;
    EXPECT_NE(At(e, 11.0).front().position, falling.front().position);
}

// Fireworks: a looping effect's burst goes off again every burstEvery seconds while it emits, each
// burst flying out from the origin in directions of its own, falling and fading; none after the stop.
TEST(ParticleSimulation, ABurstRepeatsEveryStepWhileTheEffectEmitsEachFlyingOutAnew) {
    EmitterState e;
    e.playTime = 10.0;
    e.stopTime = 13.0;
    e.rate = 0.0f;
    e.burst = 40;
    e.lifetime = 0.8f;
    e.speed = 5.0f;
    e.gravity = 6.0f;
    e.seed = 3;
    e.burstEvery = 1.0;
    const struct {
        double now;
        std::size_t count;
    } cases[] = {{9.9, 0}, {10.1, 40}, {10.9, 0}, {11.1, 40}, {12.5, 40}, {12.95, 0}, {13.1, 0}, {14.0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(At(e, c.now).size(), c.count) << c.now;

    // A burst 0.1 s old has just left the origin, fanning out; the next one's directions are new.
    const std::vector<Particle> first = At(e, 10.1), second = At(e, 11.1);
    ASSERT_EQ(first.size(), second.size());
    std::size_t differ = 0;
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_LT(glm::length(first[i].position), 0.1f * 5.0f + 0.1f);
        EXPECT_GT(glm::length(first[i].position), 0.1f * 5.0f * 0.6f - 0.1f);
        differ += glm::distance(first[i].position, second[i].position) > 1e-3f ? 1 : 0;
        // Heading outwards, and pulled down more as it ages.
        EXPECT_GT(glm::dot(first[i].velocity, first[i].position), 0.0f);
    }
    EXPECT_GT(differ, first.size() / 2);
    const std::vector<Particle> older = At(e, 10.6);
    for (std::size_t i = 0; i < older.size(); ++i) {
        EXPECT_LT(older[i].velocity.y, first[i].velocity.y);
        EXPECT_LT(older[i].color.a, first[i].color.a);
    }

    // Without a step the burst goes off once, as before.
    e.burstEvery = 0.0;
    EXPECT_EQ(At(e, 10.1).size(), 40u);
    EXPECT_EQ(At(e, 11.1).size(), 0u);
}

}  // namespace
