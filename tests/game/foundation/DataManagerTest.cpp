/*
 * Checks the lookups of a DataManager against small fixture tables: levels by number, obstacle and
 * bullet templates by kind, and the random choice among obstacle kinds. Tests build a fresh
 * DataWorld, assign the assets they need straight to the component's members and then call its
 * getters; a member that was not assigned serves as the case without data. No scene is loaded and
 * no frame is stepped. The runtime's fixed seed lets a second generator predict the random draws.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>

#include "backends/headless/HeadlessPlatform.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Runtime.hpp"
#include "game/foundation/DataManager.hpp"
#include "game/foundation/FoundationComponents.hpp"

namespace {

using namespace Ostrel::Data;

// Given to both the runtime and the mirror generator of the random test; their sequences agree
// only while both start from this one value.
constexpr std::uint64_t Seed = 7;

// The order of the members matters: the runtime is constructed from the platform, so the platform
// must be declared before it, and it is then also destroyed after it.
struct DataWorld {
    Backends::HeadlessPlatform platform;
    Engine::Runtime runtime{platform, Engine::RuntimeOptions{TRIMLINE_TEST_FIXTURES "/gamedata", {}, Seed}};
    DataManager* data = nullptr;
    DataWorld() {
        Ostrel::RegisterFoundationComponents(runtime.GetRegistry());
        data = &runtime.CreateObject("Data").AddComponent<DataManager>();
    }
};

// A lookup that gives null becomes the text "nothing", so a failed comparison prints a readable
// mismatch instead of dereferencing null.
std::string NameOf(const Engine::GameObject* o) {
    return o ? o->GetName() : "nothing";
}

TEST(DataManager, LevelNumbersPastTheLastReplayTheLast) {
    struct Case {
        const char* file;
        int level;
        const char* name;
    };
    // With three levels, number 3 is the last real one, and 4, 100 and INT_MAX all give "Third".
    // With one level, each number tried gives "Only".
    for (const Case& c : {Case{"levels/ThreeLevels", 1, "First"}, Case{"levels/ThreeLevels", 3, "Third"},
                          Case{"levels/ThreeLevels", 4, "Third"}, Case{"levels/ThreeLevels", 100, "Third"},
                          Case{"levels/ThreeLevels", INT_MAX, "Third"}, Case{"levels/OneLevel", 1, "Only"},
                          Case{"levels/OneLevel", 2, "Only"}, Case{"levels/OneLevel", 100, "Only"}}) {
        DataWorld w;
        w.data->levelsContainer = Engine::LoadAsset<LevelsContainer>(w.runtime, c.file);
        EXPECT_EQ(w.data->GetLevel(c.level).LevelName, c.name) << c.file << " level " << c.level;
    }
}

TEST(DataManager, GetLevelGivesTheContainersOwnRecords) {
    DataWorld w;
    w.data->levelsContainer = Engine::LoadAsset<LevelsContainer>(w.runtime, "levels/ThreeLevels");
    const auto& levels = w.data->levelsContainer->LevelData();
    ASSERT_EQ(levels.size(), 3u);
    // The addresses are compared, not just the contents: level 2 must be element 1 of the
    // container itself, not a copy.
    EXPECT_EQ(&w.data->GetLevel(2), &levels[1]);
    const RoadSector& s = w.data->GetLevel(1).RoadSectors.at(0);
    EXPECT_FLOAT_EQ(s.SectorLenght, 10.0f);
    EXPECT_EQ(s.HairsCount, 4);
    EXPECT_FLOAT_EQ(s.minPosition, 0.5f);  // unset fields keep a new record's values
    EXPECT_EQ(w.data->GetLevel(3).RoadSectors.size(), 2u);
}

TEST(DataManager, LevelNumbersBelowOneAndMissingLevelsAreReportedNotFatal) {
    DataWorld w;
    {
        Engine::LogCapture log;
        // Without a container the call still returns a usable record, one with no sectors, and the
        // problem shows in the log instead.
        EXPECT_TRUE(w.data->GetLevel(1).RoadSectors.empty());
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "there are no levels"));
    }
    w.data->levelsContainer = Engine::LoadAsset<LevelsContainer>(w.runtime, "levels/ThreeLevels");
    // INT_MIN is the extreme case: subtracting 1 from it before the range check would overflow an
    // int.
    for (int i : {0, -5, INT_MIN}) {
        Engine::LogCapture log;
        EXPECT_EQ(w.data->GetLevel(i).LevelName, "First") << i;
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "is below 1")) << i;
    }
}

// The road placement relies on these draws coming from the runtime's one source, one integer each.
TEST(DataManager, RandomKindsAreDrawnFromTheRuntimeSourceWithinTheirClass) {
    DataWorld w;
    w.data->obstaclesResources = Engine::LoadAsset<ObstaclesResources>(w.runtime, "tables/Obstacles");
    const char* const kinds[] = {"Acne", "Mole", "TorusBlue", "TorusPink", "TorusPurple"};
    // Advances in lockstep with the runtime's generator: one Range call here for each draw there.
    // An extra or missing draw in a getter would shift the later names.
    Engine::Random mirror(Seed);
    std::multiset<std::string> seen;
    for (int i = 0; i < 600; ++i) {
        const bool acne = i % 2 == 0;
        const std::string got = NameOf(acne ? w.data->GetRandomAcne() : w.data->GetRandomTorus());
        const int expected = acne ? mirror.Range(0, 2) : mirror.Range(2, 5);
        ASSERT_EQ(got, kinds[expected]) << "draw " << i;
        seen.insert(got);
    }
    // Each class gets 300 of the 600 draws, so about 150 for each acne kind and 100 for each
    // torus; 60 leaves a wide margin.
    for (const char* kind : kinds)
        EXPECT_GT(seen.count(kind), 60u) << kind;
}

TEST(DataManager, TablesServeTheFirstEntryAndNothingWithoutOne) {
    DataWorld w;
    // A table that was not assigned gives null, just as a loaded table without the kind does
    // further down.
    EXPECT_EQ(w.data->GetObstaclePrefab(ObstacleType::Mole), nullptr);
    EXPECT_EQ(w.data->GetBulletPrefab(Skin::RazorBlue), nullptr);

    w.data->obstaclesResources = Engine::LoadAsset<ObstaclesResources>(w.runtime, "tables/Moles");
    w.data->skinsResources = Engine::LoadAsset<SkinsResources>(w.runtime, "tables/Skins");
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(NameOf(w.data->GetObstaclePrefab(ObstacleType::Mole)), "Mole");
    EXPECT_EQ(w.data->GetObstaclePrefab(ObstacleType::Acne), nullptr);
    EXPECT_EQ(w.data->GetObstaclePrefab(ObstacleType::TorusPurple), nullptr);
    EXPECT_EQ(w.data->GetRandomTorus(), nullptr);

    EXPECT_EQ(NameOf(w.data->GetBulletPrefab(Skin::RazorBlue)), "RazorBlue");
    EXPECT_EQ(NameOf(w.data->GetBulletPrefab(Skin::Knife)), "Knife");
    EXPECT_EQ(w.data->GetBulletPrefab(Skin::Machete), nullptr);
}

}  // namespace
