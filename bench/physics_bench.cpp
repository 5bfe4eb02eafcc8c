// Trigger contacts on a level's road: 10,000 small trigger volumes laid along 1,000 units like hairs,
// and the few colliders that move through them.

#include <benchmark/benchmark.h>

#include <vector>

#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/PhysicsWorld.hpp"

namespace {

constexpr float RoadLength = 1000.0f;
constexpr float RoadHalfWidth = 1.5f;

struct Road {
    Backends::HeadlessPlatform platform;
    Engine::Runtime runtime{platform};
    Engine::PhysicsWorld& world = Engine::PhysicsWorld::Of(runtime);
    std::vector<Engine::Transform*> triggers;
    std::vector<Engine::Transform*> movers;

    Road(int triggerCount, int moverCount) {
        Engine::Random rng(1);
        for (int i = 0; i < triggerCount; ++i) {
            Engine::GameObject& hair = runtime.CreateObject("Hair");
            const float z = RoadLength * static_cast<float>(i) / static_cast<float>(triggerCount);
            hair.GetTransform().SetPosition({rng.Range(-RoadHalfWidth, RoadHalfWidth), 0, z});
            hair.GetTransform().SetLocalEulerAngles({0, rng.Range(0.0f, 360.0f), 0});
            Engine::ColliderBase* c;
            if (i % 2 == 0) {
                auto& s = hair.AddComponent<Engine::SphereCollider>();
                s.SetRadius(0.15f);
                c = &s;
            } else {
                auto& b = hair.AddComponent<Engine::BoxCollider>();
                b.SetSize({0.2f, 0.6f, 0.2f});
                c = &b;
            }
            c->SetTrigger(true);
            triggers.push_back(&hair.GetTransform());
        }
        for (int i = 0; i < moverCount; ++i) {
            Engine::GameObject& tool = runtime.CreateObject("Tool");
            tool.SetTag("Player");
            tool.GetTransform().SetPosition(LanePosition(i, RoadLength * static_cast<float>(i) / 4.0f));
            tool.AddComponent<Engine::SphereCollider>().SetRadius(0.3f);
            movers.push_back(&tool.GetTransform());
        }
        world.Step();
    }

    glm::vec3 LanePosition(int lane, float z) const {
        return {-RoadHalfWidth + static_cast<float>(lane % 4) * RoadHalfWidth * 0.66f, 0.0f, z};
    }
};

// One fixed step with the movers advancing as the player does (10 units per second at 0.02 s a step).
void BM_StepWithMovingColliders(benchmark::State& state) {
    Road road(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::size_t contacts = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < road.movers.size(); ++i) {
            glm::vec3 p = road.movers[i]->GetPosition();
            p.z += 0.2f;
            if (p.z > RoadLength)
                p.z -= RoadLength;
            road.movers[i]->SetPosition(p);
        }
        road.world.Step();
        contacts += road.world.GetContactCount();
    }
    state.counters["contacts"] =
        benchmark::Counter(static_cast<double>(contacts), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StepWithMovingColliders)->Args({10'000, 4})->Args({1'000, 4})->Unit(benchmark::kNanosecond);

// The same road standing still: what a step costs when nothing moved.
void BM_StepWithNothingMoving(benchmark::State& state) {
    Road road(10'000, 4);
    for (auto _ : state)
        road.world.Step();
}
BENCHMARK(BM_StepWithNothingMoving)->Unit(benchmark::kNanosecond);

// Filing every trigger of the road again from scratch.
void BM_RebuildStaticStructure(benchmark::State& state) {
    Road road(static_cast<int>(state.range(0)), 4);
    for (auto _ : state)
        road.world.Rebuild();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RebuildStaticStructure)->Arg(10'000)->Unit(benchmark::kMicrosecond);

// A level load: every trigger placed anew, then the step that reads and files them all.
void BM_StepAfterEveryTriggerMoved(benchmark::State& state) {
    Road road(10'000, 4);
    float shift = 0.0f;
    for (auto _ : state) {
        shift = shift == 0.0f ? 0.01f : 0.0f;
        for (Engine::Transform* t : road.triggers) {
            glm::vec3 p = t->GetLocalPosition();
            p.y = shift;
            t->SetLocalPosition(p);
        }
        road.world.Step();
    }
    state.SetItemsProcessed(state.iterations() * 10'000);
}
BENCHMARK(BM_StepAfterEveryTriggerMoved)->Unit(benchmark::kMicrosecond);

}  // namespace
