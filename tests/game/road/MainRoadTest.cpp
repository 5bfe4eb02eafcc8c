/*
 * Loads levels through InitRoad and checks what comes out: the builder's anchors, the path's
 * length, the skin's scale and the generator's pose. LevelOf turns plain sector lengths into level
 * data, and RoadWorld wires the components that InitRoad drives. Each test builds its own
 * RoadWorld, so state carries over only between InitRoad calls within one test. Two tests rely on
 * that carry-over to compare a second load with the first.
 */
#include <gtest/gtest.h>

#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/Runtime.hpp"
#include "engine/paths/PathCreator.hpp"
#include "game/road/GamePathController.hpp"
#include "game/road/MainPathController.hpp"
#include "game/road/RoadBuilder.hpp"

namespace {

using namespace Ostrel;

// Only the length is set; the other sector fields keep their defaults. An empty list gives a level
// with no sectors.
Data::LevelData LevelOf(std::initializer_list<float> lengths) {
    std::vector<Data::RoadSector> sectors;
    for (float l : lengths) {
        Data::RoadSector s;
        s.SectorLenght = l;
        sectors.push_back(s);
    }
    return Data::LevelData(sectors);
}

// The main road's parts as the game scene wires them, without objects on the road.
struct RoadWorld {
    // Declared before the runtime, which is built from it; members are destroyed in reverse, so it
    // also outlives the runtime.
    Backends::HeadlessPlatform platform;
    Engine::Runtime rt{platform};
    Engine::GameObject* generator = nullptr;
    Engine::GameObject* middle = nullptr;
    Engine::GameObject* surface = nullptr;
    Engine::PathCreator* path = nullptr;
    Road::RoadBuilder* builder = nullptr;
    Road::GamePathController* road = nullptr;

    // The path starts at the middle point, so the offset moves the first anchor: (0, 2, 0) puts it
    // at height 2.
    explicit RoadWorld(glm::vec3 middleOffset = glm::vec3(0.0f)) {
        generator = &rt.CreateObject("Generator");
        middle = &rt.CreateObject("Middle", &generator->GetTransform());
        middle->GetTransform().SetLocalPosition(middleOffset);
        auto& points = generator->AddComponent<Road::GamePathCreationPoints>();
        points.middlePoint = middle;
        path = &rt.CreateObject("MainPath").AddComponent<Engine::PathCreator>();
        surface = &rt.CreateObject("Skin");
        surface->GetTransform().SetLocalScale({3, 1, 0.5f});
        auto& o = rt.CreateObject("Road");
        builder = &o.AddComponent<Road::RoadBuilder>();
        builder->pathPoints = &points;
        builder->pathCreator = path;
        auto& main = o.AddComponent<Road::MainPathController>();
        main.roadBuilder = builder;
        main.handTile = surface;
        road = &o.AddComponent<Road::GamePathController>();
        road->mainPathController = &main;
        road->mainRoadBuilder = builder;
    }
};

TEST(MainRoad, SectorsOfTenAndTwentyGiveAStraightRoadOfThirty) {
    RoadWorld w;
    w.road->InitRoad(LevelOf({10, 20}));
    // Each anchor adds its sector's length to the one before: 0, then 10, then 10 + 20 = 30.
    EXPECT_EQ(w.builder->GetMainPathPoints(), (std::vector<glm::vec3>{{0, 0, 0}, {0, 0, 10}, {0, 0, 30}}));
    EXPECT_NEAR(w.path->GetLength(), 30.0f, 1e-4f);
    EXPECT_EQ(w.builder->GetLastPoint(), glm::vec3(0, 0, 30));
    // The skin's y scale comes out at ten per unit of road, so 30 units give 300.
    EXPECT_EQ(w.surface->GetTransform().GetLocalScale(), glm::vec3(3, 300, 0.5f));  // x and z kept
    // The generator keeps standing upright facing along the road.
    EXPECT_NEAR(glm::distance(w.generator->GetTransform().Forward(), glm::vec3(0, 0, 1)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(w.generator->GetTransform().Up(), glm::vec3(0, 1, 0)), 0.0f, 1e-5f);
    // The generator is left at the last anchor, so a second load has to bring it back first.
    EXPECT_EQ(w.generator->GetTransform().GetPosition(), glm::vec3(0, 0, 30));
}

TEST(MainRoad, EveryLoadStartsAgainFromTheGeneratorsPlace) {
    RoadWorld w;
    w.road->InitRoad(LevelOf({10, 20}));
    // A copy, so the next load cannot change the value it is compared with.
    const auto first = w.builder->GetMainPathPoints();
    w.road->InitRoad(LevelOf({10, 20}));
    EXPECT_EQ(w.builder->GetMainPathPoints(), first);
    // A shorter level would show both faults: anchors left over from the longer one, or a start at
    // 30.
    w.road->InitRoad(LevelOf({5}));
    EXPECT_EQ(w.builder->GetMainPathPoints(), (std::vector<glm::vec3>{{0, 0, 0}, {0, 0, 5}}));
}

TEST(MainRoad, LaterAnchorsLieOnTheGroundWhateverTheMiddlePointsHeight) {
    RoadWorld w({0, 2, 0});
    w.road->InitRoad(LevelOf({10, 20, 5}));
    const auto& points = w.builder->GetMainPathPoints();
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[0], glm::vec3(0, 2, 0));  // the middle point itself
    for (std::size_t i = 1; i < points.size(); ++i) EXPECT_EQ(points[i].y, 0.0f) << i;
}

TEST(MainRoad, ALevelWithoutSectorsKeepsTheOldPathAndFlattensTheSurface) {
    RoadWorld w;
    w.road->InitRoad(LevelOf({10, 20}));
    w.road->InitRoad(LevelOf({}));
    // Only the starting anchor is left, which is too few to describe a path.
    EXPECT_EQ(w.builder->GetMainPathPoints(), std::vector<glm::vec3>{glm::vec3(0, 0, 0)});
    EXPECT_NEAR(w.path->GetLength(), 30.0f, 1e-4f);  // the description was left as it was
    EXPECT_FLOAT_EQ(w.surface->GetTransform().GetLocalScale().y, 0.0f);
}

}  // namespace
