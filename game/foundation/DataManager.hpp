#pragma once

#include "engine/core/Asset.hpp"
#include "engine/core/Component.hpp"
#include "game/foundation/ComboConfig.hpp"
#include "game/foundation/CommonData.hpp"
#include "game/foundation/GameEnums.hpp"
#include "game/foundation/LevelsContainer.hpp"
#include "game/foundation/ObstaclesResources.hpp"
#include "game/foundation/RoadConfig.hpp"
#include "game/foundation/SingletonMono.hpp"
#include "game/foundation/SkinsResources.hpp"

namespace Ostrel::Data {

// The scene service that holds the game's data records and answers the template lookups. The records
// are read-only assets shared per runtime; the scene names them, e.g. {"asset": "config/RoadConfig"}.
class DataManager : public SingletonMono<DataManager> {
public:
    const CommonData* GetCommonData() const { return commonData.Get(); }
    const RoadConfig* GetRoadConfig() const { return roadConfig.Get(); }
    const ComboConfig* GetComboConfig() const { return comboConfig.Get(); }
    Engine::GameObject* GetHairPrefab() const { return hairPrefab.Get(); }

    // Level number i, counted from 1; numbers past the last level give the last level. A number below 1
    // or a missing or empty level list is an error of the data: it is logged, and the first level (or
    // a level without sectors) is given so that the game goes on.
    const LevelData& GetLevel(int i) const;

    // The template of the first table entry of this kind; nullptr when there is none.
    Engine::GameObject* GetObstaclePrefab(ObstacleType type) const;
    // An acne or a mole, even odds, drawn from the runtime's random source.
    Engine::GameObject* GetRandomAcne();
    // A blue, pink or purple torus, even odds.
    Engine::GameObject* GetRandomTorus();
    // The player's tool model for a skin (first table entry); nullptr when there is none.
    Engine::GameObject* GetBulletPrefab(Skin type) const;

    void DescribeFields(Engine::FieldVisitor& f) override;

    // Scene data.
    Engine::Ref<Engine::GameObject> hairPrefab;
    Engine::Asset<CommonData> commonData;
    Engine::Asset<ObstaclesResources> obstaclesResources;
    Engine::Asset<SkinsResources> skinsResources;
    Engine::Asset<LevelsContainer> levelsContainer;
    Engine::Asset<RoadConfig> roadConfig;
    Engine::Asset<ComboConfig> comboConfig;
};

}  // namespace Ostrel::Data
