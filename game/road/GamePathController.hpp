#pragma once

#include <vector>

#include "engine/core/Component.hpp"
#include "game/foundation/LevelsContainer.hpp"

namespace Ostrel::Game::Player {
class PlayerMoveController;
}

namespace Ostrel::Road {

class MainPathController;
class RoadBuilder;
class FinalPathController;

// Builds the whole road of a level: the main road with its surface and objects, the final path at its
// end, and the player at its start. The level progression calls it at every load.
class GamePathController : public Engine::Component {
public:
    GamePathController() = default;
    GamePathController(const GamePathController& other) = default;

    Engine::Ref<MainPathController> mainPathController;
    Engine::Ref<RoadBuilder> mainRoadBuilder;
    Engine::Ref<FinalPathController> finalPathController;
    float finalPathOffsetZ = -0.05f;
    Engine::Ref<Game::Player::PlayerMoveController> playerMoveController;

    void InitRoad(const Data::LevelData& levelData);
    void InitFinalPath();
    void InitPlayer();
    const std::vector<Data::RoadSector>& GetRoadSectors() const { return _roadSectors; }

    void DescribeFields(Engine::FieldVisitor& f) override;

private:
    std::vector<Data::RoadSector> _roadSectors;
};

}  // namespace Ostrel::Road
