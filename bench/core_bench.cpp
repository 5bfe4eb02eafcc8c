// The frame loop's own cost and the cost of raising an event.

#include <benchmark/benchmark.h>

#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/Event.hpp"
#include "engine/core/Runtime.hpp"

namespace {

struct Ticker : Engine::Component {
    int ticks = 0;
    void Update() override { ++ticks; }
    void FixedUpdate() override { ++ticks; }
};

struct Idle : Engine::Component {};

// One frame (with one fixed step) over `count` live components that all take Update and FixedUpdate,
// spread over objects of ten components each.
void BM_FrameWithLiveComponents(benchmark::State& state) {
    Backends::HeadlessPlatform platform;
    Engine::Runtime runtime(platform);
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count / 10; ++i) {
        auto& o = runtime.CreateObject("o");
        for (int k = 0; k < 10; ++k) o.AddComponent<Ticker>();
    }
    platform.Step(runtime, 0.0);
    for (auto _ : state) platform.Step(runtime, 0.02);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameWithLiveComponents)->Arg(10'000)->Unit(benchmark::kMicrosecond);

// The same with components that take no per-frame hook: what remains is the loop's walk.
void BM_FrameWithIdleComponents(benchmark::State& state) {
    Backends::HeadlessPlatform platform;
    Engine::Runtime runtime(platform);
    for (int i = 0; i < 1000; ++i) {
        auto& o = runtime.CreateObject("o");
        for (int k = 0; k < 10; ++k) o.AddComponent<Idle>();
    }
    platform.Step(runtime, 0.0);
    platform.Step(runtime, 0.02);
    for (auto _ : state) platform.Step(runtime, 0.02);
}
BENCHMARK(BM_FrameWithIdleComponents)->Unit(benchmark::kMicrosecond);

struct Listener {
    int sum = 0;
    void On(int v) { sum += v; }
};

void BM_RaiseEventWithTenSubscribers(benchmark::State& state) {
    Engine::Event<int> e;
    Listener listeners[10];
    for (auto& l : listeners) e.Subscribe(&l, &Listener::On);
    for (auto _ : state) {
        e.Invoke(1);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(listeners[0].sum);
}
BENCHMARK(BM_RaiseEventWithTenSubscribers);

void BM_SubscribeUnsubscribe(benchmark::State& state) {
    Engine::Event<int> e;
    Listener l[10];
    for (int i = 0; i < 9; ++i) e.Subscribe(&l[i], &Listener::On);
    for (auto _ : state) {
        e.Subscribe(&l[9], &Listener::On);
        e.Unsubscribe(&l[9], &Listener::On);
    }
}
BENCHMARK(BM_SubscribeUnsubscribe);

// The same through a subscription that ends itself (what game components use).
void BM_ListenAndEnd(benchmark::State& state) {
    Engine::Event<int> e;
    Listener l[10];
    for (int i = 0; i < 9; ++i) e.Subscribe(&l[i], &Listener::On);
    for (auto _ : state) {
        Engine::Subscription s = e.Listen(&l[9], &Listener::On);
    }
}
BENCHMARK(BM_ListenAndEnd);

}  // namespace
