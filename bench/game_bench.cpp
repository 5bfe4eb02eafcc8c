// A level's build and one frame of play, in the shipped game scene.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/ui/TouchArea.hpp"
#include "game/GameSetup.hpp"
#include "game/flow/GameManager.hpp"
#include "game/foundation/DataManager.hpp"
#include "game/player/PlayerMoveController.hpp"
#include "game/flow/TutorialManager.hpp"
#include "game/road/GamePathController.hpp"

namespace {

struct Game {
    Backends::HeadlessPlatform platform;
    Engine::Runtime runtime{platform, Engine::RuntimeOptions{TRIMLINE_DATA_DIR, {}, 3}};
    Ostrel::Road::GamePathController* road = nullptr;
    Ostrel::Data::DataManager* data = nullptr;
    int longest = 1;

    Game() {
        Engine::Log::SetConsoleLevel(Engine::LogLevel::Error);
        Ostrel::RegisterGameTypes(runtime.GetRegistry());
        Ostrel::AddBuildScenes(runtime);
        runtime.LoadScene(Ostrel::GameSceneIndex(runtime));
        // A returning player: no tutorial on the first level.
        if (auto* tutorial = runtime.FindObjectOfType<TutorialManager>()) tutorial->tutorialEnable = false;
        road = runtime.FindObjectOfType<Ostrel::Road::GamePathController>();
        data = Ostrel::Data::DataManager::Instance();
        float best = -1.0f;
        const auto& levels = data->levelsContainer->levels;
        for (std::size_t i = 0; i < levels.size(); ++i) {
            float length = 0.0f;
            for (const auto& s : levels[i].RoadSectors) length += s.SectorLenght;
            if (length > best) {
                best = length;
                longest = static_cast<int>(i) + 1;
            }
        }
    }
};

void BM_BuildLongestLevel(benchmark::State& state) {
    Game g;
    const auto& level = g.data->GetLevel(g.longest);
    for (auto _ : state) g.road->InitRoad(level);
    state.SetLabel("level " + std::to_string(g.longest) + ", " +
                   std::to_string(g.runtime.Find("PathObjects")->GetTransform().GetChildCount()) + " objects");
}
BENCHMARK(BM_BuildLongestLevel)->Unit(benchmark::kMicrosecond);

// One frame of play on the longest level, with `range(0)` more trigger volumes laid along the road like
// hairs, so that the contacts' cost is in the figure.
void BM_PlayFrame(benchmark::State& state) {
    Game g;
    g.road->InitRoad(g.data->GetLevel(g.longest));
    auto* player = g.runtime.FindObjectOfType<Ostrel::Game::Player::PlayerMoveController>();
    auto* mainPath = player->mainPath.Get();
    const auto extra = static_cast<int>(state.range(0));
    for (int i = 0; i < extra; ++i) {
        auto& o = g.runtime.CreateObject("Volume");
        o.GetTransform().SetPosition(mainPath->GetPointAtDistance(mainPath->GetLength() * static_cast<float>(i) / extra));
        o.AddComponent<Engine::SphereCollider>().SetTrigger(true);
    }
    g.platform.Step(g.runtime, 0.0);  // scene start: everyone subscribes
    g.road->InitRoad(g.data->GetLevel(g.longest));
    auto* game = Ostrel::Managers::GameManager::Instance();
    game->StartGame();
    player->joystick->OnPointerDownEvent.Invoke();  // held all the way
    g.platform.Step(g.runtime, 1.0 / 60.0);
    for (auto _ : state) {
        if (player->GetMoveState() != Ostrel::Game::Player::PathMoveState::MainState) {
            // Past the road's end (or stopped): the level is loaded again, as the game does.
            state.PauseTiming();
            game->LevelLoadedEvent.Invoke();
            g.road->InitRoad(g.data->GetLevel(g.longest));
            g.runtime.GetTime().SetTimeScale(1.0f);
            game->StartGame();
            state.ResumeTiming();
        }
        g.platform.Step(g.runtime, 1.0 / 60.0);
    }
    state.SetLabel(std::to_string(g.runtime.ObjectCount()) + " objects in the scene, player at " +
                   std::to_string(player->GetDistanceTravelled()));
}
BENCHMARK(BM_PlayFrame)->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
