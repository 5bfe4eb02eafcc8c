// The media calls the game makes on hot paths: a trigger and a particle effect per obstacle hit, a sound
// per button press, and the renderer's per-frame reads of effect and animator state.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/media/Animator.hpp"
#include "engine/media/AudioSource.hpp"
#include "engine/media/MeshRenderer.hpp"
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

// A frame in which 256 animators play a looping clip of scale, opacity and colour on their meshes, and
// as many more sit in a held end or have no clips at all (the obstacles').
void ClipFrame(benchmark::State& state) {
    Backends::HeadlessPlatform platform;
    Engine::Runtime runtime(platform);
    Engine::AnimatorState pulse;
    pulse.name = "Pulse";
    pulse.loop = true;
    const auto track = [](Engine::AnimatedProperty property, std::uint8_t width,
                          std::vector<Engine::AnimatorKey> keys) {
        return Engine::AnimatorTrack{property, width, std::move(keys)};
    };
    using Key = Engine::AnimatorKey;
    pulse.tracks = {track(Engine::AnimatedProperty::Scale, 1,
                          {Key{0, glm::vec4(1)}, {0.15f, glm::vec4(1.25f)}, {0.4f, glm::vec4(1)}}),
                    track(Engine::AnimatedProperty::Opacity, 1,
                          {Key{0, glm::vec4(0.5f)}, {0.2f, glm::vec4(1)}, {0.4f, glm::vec4(0.5f)}}),
                    track(Engine::AnimatedProperty::Color, 3,
                          {Key{0, glm::vec4(1)}, {0.4f, glm::vec4(1, 0.8f, 0.2f, 0)}})};
    Engine::AnimatorState held = pulse;
    held.name = "Held";
    held.loop = false;
    for (int i = 0; i < 768; ++i) {
        auto& o = runtime.CreateObject("Animated");
        o.AddComponent<Engine::MeshRenderer>();
        auto& animator = o.AddComponent<Engine::Animator>();
        if (i % 3 == 2)
            continue;
        animator.states = {pulse, held};
        animator.Play(i % 3 == 0 ? "Pulse" : "Held");
    }
    platform.Step(runtime, 0.0);
    for (int i = 0; i < 60; ++i)
        platform.Step(runtime, 1.0 / 60.0);  // the held ones come to their end
    for (auto _ : state)
        platform.Step(runtime, 1.0 / 60.0);
    state.SetItemsProcessed(256 * state.iterations());
}
BENCHMARK(ClipFrame);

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
