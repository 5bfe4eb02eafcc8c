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

}  // namespace
