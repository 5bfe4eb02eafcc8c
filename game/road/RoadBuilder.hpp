#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/paths/PathCreator.hpp"
#include "game/foundation/RoadSector.hpp"
#include "game/road/GamePathCreationPoints.hpp"

namespace Ostrel::Road {

// Lays the main road's anchors, one per sector end, straight ahead of the generator, and rebuilds the
// main path after each one.
class RoadBuilder : public Engine::Component {
public:
    RoadBuilder() = default;
    RoadBuilder(const RoadBuilder& other) = default;

    Engine::Ref<GamePathCreationPoints> pathPoints;
    Engine::Ref<Engine::PathCreator> pathCreator;

    void GeneratePath(const std::vector<Data::RoadSector>& roadSectors);
    // The end of the main road (world); generation always stores the start anchor first.
    glm::vec3 GetLastPoint() const;
    const std::vector<glm::vec3>& GetMainPathPoints() const { return _mainPathPoints; }

    void DescribeFields(Engine::FieldVisitor& f) override;

private:
    void GenerateMainPath(const std::vector<Data::RoadSector>& roadSectors);
    void MoveForward(float forwardMinLenght, float forwardMaxLenght, float height);
    void ContinueBuildMainPath(const glm::vec3& newPoint);

    std::vector<glm::vec3> _mainPathPoints;
};

}  // namespace Ostrel::Road
