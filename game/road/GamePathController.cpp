/*
 * Sets up a level's road in one pass, from the sector list in the level data. InitRoad stores the
 * sectors, generates the main path, then places the final path and finally the player. The later
 * steps read what the earlier ones left, so the order matters.
 */
#include "game/road/GamePathController.hpp"

#include "engine/core/Fields.hpp"
#include "game/foundation/DataManager.hpp"
#include "game/player/PlayerMoveController.hpp"
#include "game/road/FinalPathController.hpp"
#include "game/road/MainPathController.hpp"
#include "game/road/RoadBuilder.hpp"

namespace Ostrel::Road {

void GamePathController::DescribeFields(Engine::FieldVisitor& f) {
    f("mainPathController", mainPathController);
    f("mainRoadBuilder", mainRoadBuilder);
    f("finalPathController", finalPathController);
    f("finalPathOffsetZ", finalPathOffsetZ, Engine::Range(-1000.0f, 1000.0f));
    f("playerMoveController", playerMoveController);
}

void GamePathController::InitRoad(const Data::LevelData& levelData) {
    // A copy is kept because InitFinalPath takes the road length from it after the caller's data
    // is out of reach.
    _roadSectors = levelData.RoadSectors;
    if (mainPathController) mainPathController->GeneratePath(_roadSectors);
    InitFinalPath();
    InitPlayer();
}

void GamePathController::InitFinalPath() {
    if (!finalPathController || !mainRoadBuilder) return;
    const float length = RoadLength(_roadSectors);
    // With a road length of 100 and the default offset, the final path object stands at z = 99.95.
    finalPathController->Init({0.0f, 0.0f, length + finalPathOffsetZ}, mainRoadBuilder->GetLastPoint());
}

void GamePathController::InitPlayer() {
    const Data::DataManager* data = Data::DataManager::Instance();
    const Data::RoadConfig* road = data ? data->GetRoadConfig() : nullptr;
    if (!playerMoveController || !road) return;
    playerMoveController->Init(road->GetStartPosition(), road->GetMainForwardSpeed(), road->GetFinishForwardSpeed(),
                               road->GetSlowMoDurationSec(), road->GetSlowMoTimeScale());
}

}  // namespace Ostrel::Road
