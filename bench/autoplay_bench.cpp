// One whole level played headless by the bot at 60 frames a second of game time.

#include <benchmark/benchmark.h>

#include <chrono>

#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Runtime.hpp"
#include "game/GameSetup.hpp"
#include "game/autoplay/AutoplayBot.hpp"
#include "game/flow/LoadingManager.hpp"

namespace {

struct Sink final : Ostrel::Autoplay::PointerSink {
    Backends::HeadlessPlatform* platform = nullptr;
    void PointerDown(glm::vec2 at) override { platform->PointerDown(at); }
    void PointerUp(glm::vec2 at) override { platform->PointerUp(at); }
};

// From the game scene's start (tutorial level) to the next level's load, with no save file written
// (no private folder): the figure is the game, not the disk.
void BM_PlayOneLevel(benchmark::State& state) {
    Engine::Log::SetConsoleLevel(Engine::LogLevel::Error);
    double gameSeconds = 0.0;
    long long frames = 0;
    for (auto _ : state) {
        Ostrel::Managers::LoadingManager::BeginNewRun();
        Backends::HeadlessPlatform platform;
        Engine::Runtime runtime(platform, Engine::RuntimeOptions{TRIMLINE_DATA_DIR, {}, 11});
        Ostrel::RegisterGameTypes(runtime.GetRegistry());
        Ostrel::AddBuildScenes(runtime);
        runtime.LoadScene(Ostrel::GameSceneIndex(runtime));
        Sink sink;
        sink.platform = &platform;
        Ostrel::Autoplay::BotSettings settings;
        settings.skill = 1.0f;
        settings.levels = 1;
        Ostrel::Autoplay::AutoplayBot bot(runtime, sink, settings);
        const auto begin = std::chrono::steady_clock::now();
        while (!bot.Finished() && frames < 1'000'000) {
            bot.BeforeFrame();
            platform.Step(runtime, 1.0 / 60.0);
            ++frames;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
        gameSeconds += runtime.GetTime().RealTime();
    }
    state.counters["game_s_per_level"] = gameSeconds / static_cast<double>(state.iterations());
    state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PlayOneLevel)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

}  // namespace
