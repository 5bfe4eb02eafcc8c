// One frame of the tween manager with many tweens running, as a busy menu with pulsing buttons has.
#include <benchmark/benchmark.h>

#include <vector>

#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/tween/TweenManager.hpp"

namespace {

using Engine::Ease;
using Engine::LoopType;
using Engine::TweenManager;

constexpr int Tweens = 1000;
constexpr float Frame = 1.0f / 60.0f;

void BM_UpdateFloatTweens(benchmark::State& state) {
    TweenManager tweens;
    // Sized once and never resized, because the setters below keep raw pointers to its elements.
    // Growing it would move the elements and leave those pointers dangling.
    std::vector<float> values(Tweens);
    for (int i = 0; i < Tweens; ++i) {
        float* v = &values[static_cast<std::size_t>(i)];
        // Durations run from 0.5 s for the first tween to 1.499 s for the last, so the tweens
        // drift apart and their turning points are spread over many frames. Odd and even tweens
        // take different eases, which puts both curves in the figure.
        tweens.Float(0.0f, 1.0f, 0.5f + 0.001f * static_cast<float>(i), [v](float x) { *v = x; })
            .SetEase(i % 2 ? Ease::OutQuad : Ease::InCirc)
            .SetLoops(-1, LoopType::Yoyo);
    }
    for (auto _ : state) {
        tweens.Update(Frame, Frame);
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["tweens"] = tweens.ActiveCount();
    state.SetItemsProcessed(state.iterations() * Tweens);
}

void BM_UpdateTransformTweens(benchmark::State& state) {
    Backends::HeadlessPlatform platform;
    Engine::Runtime runtime(platform);
    // Declared after the runtime, so the manager is destroyed before the transforms its tweens
    // work on. The runtime itself is never stepped, which keeps the scene's own frame work out of
    // the figure.
    TweenManager tweens;
    for (int i = 0; i < Tweens; ++i) {
        Engine::Transform& t = runtime.CreateObject("Pulse").GetTransform();
        tweens.LocalScale(t, glm::vec3(2.0f), 1.0f).SetEase(Ease::InCirc).SetLoops(-1, LoopType::Yoyo);
    }
    for (auto _ : state)
        tweens.Update(Frame, Frame);
    state.counters["tweens"] = tweens.ActiveCount();
    state.SetItemsProcessed(state.iterations() * Tweens);
}

void BM_UpdateSequences(benchmark::State& state) {
    TweenManager tweens;
    std::vector<float> values(Tweens);
    // Half as many sequences, with two tweens each, again make 1,000 tweens. One cycle lasts 0.2 +
    // 0.8 + 0.2 = 1.2 s, or 72 frames, and 48 of those fall in the interval. Both tweens write the
    // same value, which they can do because they run one after the other.
    for (int i = 0; i < Tweens / 2; ++i) {
        float* v = &values[static_cast<std::size_t>(i)];
        auto set = [v](float x) { *v = x; };
        tweens.CreateSequence()
            .Append(tweens.Float(0.0f, 1.0f, 0.2f, set))
            .AppendInterval(0.8f)
            .Append(tweens.Float(1.0f, 0.0f, 0.2f, set))
            .SetLoops(-1);
    }
    for (auto _ : state) {
        tweens.Update(Frame, Frame);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * Tweens);
}

BENCHMARK(BM_UpdateFloatTweens);
BENCHMARK(BM_UpdateTransformTweens);
BENCHMARK(BM_UpdateSequences);

}  // namespace
