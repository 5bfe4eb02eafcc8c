#pragma once

#include <vector>

#include "engine/core/GameObject.hpp"
#include "game/foundation/RoadSector.hpp"
#include "game/road/RoadBuilder.hpp"

namespace Ostrel::Road {

class PathObjectsCreator;

// Builds the main road, sizes the road surface to it and fills it with hairs and obstacles.
class MainPathController : public Engine::Component {
public:
    MainPathController() = default;
    MainPathController(const MainPathController& other) = default;

    Engine::Ref<RoadBuilder> roadBuilder;
    Engine::Ref<Engine::GameObject> handTile;
    float handTileMultiplier = 10.0f;
    Engine::Ref<PathObjectsCreator> pathObjectsCreator;

    void GeneratePath(const std::vector<Data::RoadSector>& roadSectors);
    void GenerateHandTile(const std::vector<Data::RoadSector>& roadSectors);

    void DescribeFields(Engine::FieldVisitor& f) override;
};

// The road's length: the sum of its sectors' lengths.
float RoadLength(const std::vector<Data::RoadSector>& roadSectors);

}  // namespace Ostrel::Road
