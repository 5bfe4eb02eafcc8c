#pragma once

#include <vector>

#include "engine/core/Fields.hpp"
#include "game/foundation/GameEnums.hpp"

namespace Ostrel::Data {

// One obstacle kind and the template copied onto the road for it.
struct ObstaclePrefabByType {
    ObstacleType type = ObstacleType::Acne;
    Engine::Ref<Engine::GameObject> prefab;

    void DescribeFields(Engine::FieldVisitor& f);
};

// Obstacle kind to template table (data/tables/Obstacles.json). Lookups take the first entry of a kind.
struct ObstaclesResources {
    static constexpr std::size_t MaxEntries = 64;
    std::vector<ObstaclePrefabByType> obstacles;

    void DescribeFields(Engine::FieldVisitor& f);
    // Refuses entries with an unknown kind or without a template.
    void Validate() const;
};

// The kind of an obstacle on the road.
struct Obstacle {
    explicit Obstacle(ObstacleType type) : Type(type) {}

    ObstacleType Type;

    void DescribeFields(Engine::FieldVisitor& f);
};

}  // namespace Ostrel::Data
