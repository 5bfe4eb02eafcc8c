#include "game/road/GamePathController.hpp"

namespace Ostrel::Road {

void GamePathController::InitRoad(const Data::LevelData& levelData) { _roadSectors = levelData.RoadSectors; }

}  // namespace Ostrel::Road
