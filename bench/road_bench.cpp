// Placing the hairs and obstacles of the longest shipped level, as a level load does, with the shipped
// templates on a straight road built from the level's sectors.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/paths/PathCreator.hpp"
#include "game/GameSetup.hpp"
#include "game/foundation/DataManager.hpp"
#include "game/road/PathObjectsCreator.hpp"

namespace {

using Ostrel::Data::RoadSector;

// A folder named by the build wins. Otherwise the path is worked out from where this source file
// lies.
std::filesystem::path DataFolder() {
#ifdef TRIMLINE_DATA_DIR
    return TRIMLINE_DATA_DIR;
#else
    // Two steps up from bench/road_bench.cpp lead to the folder that holds both bench and data. If
    // the compiler was given that relative path, the result is plain "data", and the program must
    // then be started from the project's root.
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "data";
#endif
}

struct Road {
    Backends::HeadlessPlatform platform;
    // The runtime is built on the platform, so the platform has to stay declared above it: members
    // are made in this order and destroyed in reverse.
    Engine::Runtime runtime{platform, Engine::RuntimeOptions{DataFolder(), {}, 1}};
    Ostrel::Data::DataManager* data = nullptr;
    Ostrel::Road::PathObjectsCreator* placer = nullptr;
    std::vector<RoadSector> sectors;
    std::string level;

    Road() {
        Ostrel::RegisterGameTypes(runtime.GetRegistry());
        data = &runtime.CreateObject("Services").AddComponent<Ostrel::Data::DataManager>();
        data->hairPrefab = runtime.LoadTemplate("templates/Hair");
        data->obstaclesResources =
            Engine::LoadAsset<Ostrel::Data::ObstaclesResources>(runtime, "tables/Obstacles");
        data->levelsContainer = Engine::LoadAsset<Ostrel::Data::LevelsContainer>(runtime, "levels/Levels");

        // Starting below zero lets even a level of length 0 be chosen, so the sectors are filled
        // whenever there is a level at all. The strict comparison keeps the first of equals:
        // lengths 120, 150, 150 give the second level.
        float longest = -1.0f;
        for (const Ostrel::Data::LevelData& l : data->levelsContainer->LevelData()) {
            float length = 0.0f;
            for (const RoadSector& s : l.RoadSectors)
                length += s.SectorLenght;
            if (length > longest) {
                longest = length;
                sectors = l.RoadSectors;
                level = l.LevelName;
            }
        }

        // The road has one anchor at the origin and one at the end of each sector, so n sectors
        // give n + 1 anchors. Sectors of 50 and 30 put them at z = 0, 50 and 80.
        std::vector<glm::vec3> anchors{glm::vec3(0.0f)};
        for (const RoadSector& s : sectors)
            anchors.push_back(anchors.back() + glm::vec3(0.0f, 0.0f, s.SectorLenght));
        auto& path = runtime.CreateObject("MainPath").AddComponent<Engine::PathCreator>();
        path.SetBezierPath(Engine::BezierPath(anchors));

        auto& objects = runtime.CreateObject("PathObjects");
        // The object is switched off while the placer is added and given its path and offset, and
        // on again only when both are set. Activation therefore never meets a placer without a
        // path.
        objects.SetActive(false);
        placer = &objects.AddComponent<Ostrel::Road::PathObjectsCreator>();
        placer->pathCreator = &path;
        placer->creationOffset = 2.0f;
        objects.SetActive(true);
    }

    // Counts what stands on the road at the moment of the call, so it belongs after the timed loop
    // and only where that loop leaves the road filled.
    void Label(benchmark::State& state) const {
        state.SetLabel(level + ", " + std::to_string(placer->GetAllActiveObjects().size()) + " objects");
    }
};

// A level load outside a frame: the previous load's objects destroyed, this load's placed.
void BM_LevelLoad(benchmark::State& state) {
    Road road;
    // An untimed load first, so that the first timed pass also has a full road to replace and not
    // an empty one.
    road.placer->CreateObjectsInPath(road.sectors);
    for (auto _ : state)
        road.placer->CreateObjectsInPath(road.sectors);
    road.Label(state);
}
BENCHMARK(BM_LevelLoad)->Unit(benchmark::kMicrosecond);

// The same load inside a frame (as the level progression runs it): the old objects go at the frame's
// removal point, which this includes.
void BM_LevelLoadInFrame(benchmark::State& state) {
    Road road;
    bool load = false;
    // The hook holds references to this function's locals and stays with the runtime, so the
    // runtime must not be stepped once they are gone.
    road.runtime.AddHook(Engine::FrameHook::AfterUpdate, [&] {
        if (load)
            road.placer->CreateObjectsInPath(road.sectors);
    });
    load = true;
    // This untimed frame lays the first road; each timed frame then both removes a road and places
    // one.
    road.platform.Step(road.runtime, 0.02);
    for (auto _ : state)
        road.platform.Step(road.runtime, 0.02);
    road.Label(state);
}
BENCHMARK(BM_LevelLoadInFrame)->Unit(benchmark::kMicrosecond);

// The parts: placing alone, and destroying alone.
void BM_PlaceOnly(benchmark::State& state) {
    Road road;
    for (auto _ : state) {
        // Clearing happens with the clock stopped, so the timed call starts from an empty road. In
        // the first pass there is nothing to clear yet.
        state.PauseTiming();
        road.placer->DestroyAllObjects();
        state.ResumeTiming();
        road.placer->CreateObjectsInPath(road.sectors);
    }
    road.Label(state);
}
BENCHMARK(BM_PlaceOnly)->Unit(benchmark::kMicrosecond);

void BM_DestroyOnly(benchmark::State& state) {
    Road road;
    for (auto _ : state) {
        // The mirror of the placing benchmark: the road is filled off the clock and only its
        // removal is timed. The loop ends with an empty road, so no object count is put in the
        // label.
        state.PauseTiming();
        road.placer->CreateObjectsInPath(road.sectors);
        state.ResumeTiming();
        road.placer->DestroyAllObjects();
    }
}
BENCHMARK(BM_DestroyOnly)->Unit(benchmark::kMicrosecond);

// The engine's share: one copy of the hair template under the placer, per object.
void BM_InstantiateHair(benchmark::State& state) {
    Road road;
    Engine::Transform& parent = road.placer->GetTransform();
    std::vector<Engine::GameObject*> made;
    for (auto _ : state) {
        // The copies come straight from the runtime and not through the placer, so this list is
        // what remembers them for removal.
        made.push_back(&road.runtime.Instantiate(*road.data->hairPrefab, &parent));
        // Removing the copies in batches of 512, off the clock, keeps the parent's child list from
        // growing with the number of iterations. The list is emptied as well, or the next batch
        // would destroy the same objects twice.
        if (made.size() == 512) {
            state.PauseTiming();
            for (Engine::GameObject* o : made)
                road.runtime.Destroy(*o);
            made.clear();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_InstantiateHair)->Unit(benchmark::kNanosecond);

}  // namespace
