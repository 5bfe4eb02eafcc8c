// The media calls the game makes on hot paths: a trigger and a particle effect per obstacle hit, a sound
// per button press, and the renderer's per-frame reads of effect and animator state.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/media/Animator.hpp"
#include "engine/media/AudioSource.hpp"
#include "engine/media/ParticleEffect.hpp"

namespace {

void StringToHash(benchmark::State& state) {
    const std::vector<std::string> names{"Break", "Play", "RouletteLoop", "HeavyImpactFinished"};
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Engine::Animator::StringToHash(names[i++ & 3]));
    }
}
BENCHMARK(StringToHash);

// A trigger through a table of a few transitions, as the obstacles' and the combo badge's.
void SetTrigger(benchmark::State& state) {
    Backends::HeadlessPlatform platform;
    Engine::Runtime runtime(platform);
    auto& animator = runtime.CreateObject("Obstacle").AddComponent<Engine::Animator>();
    animator.transitions = {{"Break", "Idle", "Broken"}, {"Mend", "Broken", "Idle"}, {"Play", "", "Pulse"}};
    const int breakId = Engine::Animator::StringToHash("Break");
    const int mendId = Engine::Animator::StringToHash("Mend");
    for (auto _ : state) {
        animator.SetTrigger(breakId);
        animator.SetTrigger(mendId);
    }
    state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(SetTrigger);

// The renderer asks every effect whether it emits and has particles, every frame.
void ParticleQueries(benchmark::State& state) {
    Backends::HeadlessPlatform platform;
    Engine::Runtime runtime(platform);
    std::vector<Engine::ParticleEffect*> effects;
    for (int i = 0; i < 256; ++i) {
        auto& e = runtime.CreateObject("Sparks").AddComponent<Engine::ParticleEffect>();
        if (i % 2 == 0)
            e.Play();
        effects.push_back(&e);
    }
    for (auto _ : state) {
        int live = 0;
        for (const auto* e : effects)
            live += e->IsPlaying() + e->HasLiveParticles();
        benchmark::DoNotOptimize(live);
    }
    state.SetItemsProcessed(256 * state.iterations());
}
BENCHMARK(ParticleQueries);

void PlayOneShot(benchmark::State& state) {
    Backends::HeadlessPlatform platform;
    Engine::Runtime runtime(platform);
    auto& source = runtime.CreateObject("AudioController").AddComponent<Engine::AudioSource>();
    for (auto _ : state) {
        source.PlayOneShot("click");
        if (platform.AudioLog().size() > 4096)
            platform.ClearRecords();
    }
}
BENCHMARK(PlayOneShot);

}  // namespace
