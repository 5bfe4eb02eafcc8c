/*
 * Answers lookups in the data records that the scene names. A level is found by its number, a
 * template by the first matching entry of its table. Missing tables give nullptr, whereas GetLevel
 * returns a reference and so must have some level to give in every case.
 */
#include "game/foundation/DataManager.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Runtime.hpp"

namespace Ostrel::Data {

void DataManager::DescribeFields(Engine::FieldVisitor& f) {
    f("hairPrefab", hairPrefab);
    f("commonData", commonData);
    f("obstaclesResources", obstaclesResources);
    f("skinsResources", skinsResources);
    f("levelsContainer", levelsContainer);
    f("roadConfig", roadConfig);
    f("comboConfig", comboConfig);
}

const LevelData& DataManager::GetLevel(int i) const {
    // Static because a reference to it is returned and must outlive the call.
    static const LevelData noLevel{std::vector<RoadSector>{}};
    if (!levelsContainer || levelsContainer->levels.empty()) {
        Engine::Log::Error(
            "DATA: there are no levels (levelsContainer is {}); giving a level without sectors",
            levelsContainer ? levelsContainer.Name() : std::string("not set"));
        return noLevel;
    }
    const auto& levels = levelsContainer->levels;
    // Widened so that the smallest int has a predecessor.
    const long long index = static_cast<long long>(i) - 1;
    if (index < 0) {
        Engine::Log::Error("DATA: level number {} is below 1; giving level 1", i);
        return levels.front();
    }
    // With 3 levels, number 3 gives index 2, the last one; number 4 gives index 3, which fails
    // this test, so the last level is given again without a log line.
    if (index < static_cast<long long>(levels.size()))
        return levels[static_cast<std::size_t>(index)];
    return levels.back();
}

Engine::GameObject* DataManager::GetObstaclePrefab(ObstacleType type) const {
    if (!obstaclesResources)
        return nullptr;
    for (const ObstaclePrefabByType& entry : obstaclesResources->obstacles)
        if (entry.type == type)
            return entry.prefab.Get();
    return nullptr;
}

Engine::GameObject* DataManager::GetRandomAcne() {
    // The upper bound is exclusive: the draw is 0 or 1, Acne or Mole. Renumbering ObstacleType
    // would change what is drawn.
    return GetObstaclePrefab(static_cast<ObstacleType>(GetRuntime().GetRandom().Range(0, 2)));
}

Engine::GameObject* DataManager::GetRandomTorus() {
    // Draws 2, 3 or 4, the three torus values.
    return GetObstaclePrefab(static_cast<ObstacleType>(GetRuntime().GetRandom().Range(2, 5)));
}

Engine::GameObject* DataManager::GetBulletPrefab(Skin type) const {
    if (!skinsResources)
        return nullptr;
    for (const SkinPrefabByType& entry : skinsResources->bulletSkins)
        if (entry.skin == type)
            return entry.playerPrefab.Get();
    return nullptr;
}

}  // namespace Ostrel::Data
