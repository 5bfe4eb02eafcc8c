#pragma once

#include <vector>

#include "engine/core/Component.hpp"
#include "game/foundation/LevelsContainer.hpp"

namespace Ostrel::Road {

// Builds the whole road of a level: the entry point that the level progression calls at every load.
class GamePathController : public Engine::Component {
public:
    GamePathController() = default;
    GamePathController(const GamePathController& other) = default;

    void InitRoad(const Data::LevelData& levelData);
    const std::vector<Data::RoadSector>& GetRoadSectors() const { return _roadSectors; }

private:
    std::vector<Data::RoadSector> _roadSectors;
};

}  // namespace Ostrel::Road
