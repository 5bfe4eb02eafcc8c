// Path lookups as the player and the object placement make them, on a long path of 1,000 anchors.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/paths/BezierPath.hpp"
#include "engine/paths/SampledPath.hpp"

namespace {

using Engine::BezierPath;
using Engine::PathPlacement;
using Engine::SampledPath;

constexpr int Anchors = 1000;

// Straight like the main road, or winding up and down and from side to side.
BezierPath LongPath(bool winding) {
    std::vector<glm::vec3> anchors;
    for (int i = 0; i < Anchors; ++i) {
        const float f = static_cast<float>(i);
        anchors.emplace_back(winding ? 6.0f * std::sin(0.7f * f) : 0.0f,
                             winding ? 2.0f * std::sin(0.3f * f) : 0.0f, 10.0f * f);
    }
    return BezierPath(anchors);
}

// Distances spread over the whole path, so that successive lookups land far apart.
std::vector<float> Distances(float length) {
    std::vector<float> distances(4096);
    for (std::size_t i = 0; i < distances.size(); ++i) {
        distances[i] = std::fmod(static_cast<float>(i) * 7919.37f, length);
    }
    return distances;
}

void PoseAtDistance(benchmark::State& state, bool winding) {
    const SampledPath path(LongPath(winding), PathPlacement());
    const std::vector<float> distances = Distances(path.GetLength());
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(path.GetPoseAtDistance(distances[next]));
        next = (next + 1) % distances.size();
    }
    state.counters["samples"] = path.NumSamples();
}

void Rebuild(benchmark::State& state, bool winding) {
    const BezierPath bezier = LongPath(winding);
    for (auto _ : state) {
        SampledPath path(bezier, PathPlacement());
        benchmark::DoNotOptimize(path.GetLength());
    }
}

void BM_PoseAtDistance_Straight(benchmark::State& state) {
    PoseAtDistance(state, false);
}
void BM_PoseAtDistance_Winding(benchmark::State& state) {
    PoseAtDistance(state, true);
}
void BM_Rebuild_Straight(benchmark::State& state) {
    Rebuild(state, false);
}
void BM_Rebuild_Winding(benchmark::State& state) {
    Rebuild(state, true);
}

}  // namespace

BENCHMARK(BM_PoseAtDistance_Straight);
BENCHMARK(BM_PoseAtDistance_Winding);
BENCHMARK(BM_Rebuild_Straight)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Rebuild_Winding)->Unit(benchmark::kMicrosecond);
