#include "game/road/RoadBuilder.hpp"

#include "engine/core/Fields.hpp"
#include "engine/core/Runtime.hpp"

namespace Ostrel::Road {

void RoadBuilder::DescribeFields(Engine::FieldVisitor& f) {
    f("pathPoints", pathPoints);
    f("pathCreator", pathCreator);
}

void RoadBuilder::GeneratePath(const std::vector<Data::RoadSector>& roadSectors) {
    _mainPathPoints = {};
    if (!pathPoints) return;
    pathPoints->ResetPointsPosition();
    const glm::vec3 start = pathPoints->GetCurrentPoint();
    _mainPathPoints.push_back(start);
    pathPoints->GetTransform().SetPosition(start);
    GenerateMainPath(roadSectors);
}

void RoadBuilder::GenerateMainPath(const std::vector<Data::RoadSector>& roadSectors) {
    for (const Data::RoadSector& sector : roadSectors) MoveForward(sector.SectorLenght, sector.SectorLenght, 0.0f);
}

void RoadBuilder::MoveForward(float forwardMinLenght, float forwardMaxLenght, float height) {
    if (!pathCreator) return;
    const float d = GetRuntime().GetRandom().Range(forwardMinLenght, forwardMaxLenght);
    const glm::vec3 q = pathPoints->GetForwardPoint(d, height);
    ContinueBuildMainPath(q);
    // Read 1 unit before the new end; the turn about the frame's forward axis takes its x (down) onto
    // its y, so the generator stands upright facing along the road.
    const glm::quat frame = pathCreator->GetRotationAtDistance(pathCreator->GetLength() - 1.0f);
    const glm::quat upright = frame * glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
    pathPoints->MoveToPoint(q, upright);
}

void RoadBuilder::ContinueBuildMainPath(const glm::vec3& newPoint) {
    _mainPathPoints.push_back(newPoint);
    // Anchors are world points; the main path object stands at the origin unturned, so they are its
    // local points too.
    if (pathCreator) pathCreator->SetBezierPath(Engine::BezierPath(_mainPathPoints));
}

glm::vec3 RoadBuilder::GetLastPoint() const {
    return _mainPathPoints.empty() ? glm::vec3(0.0f) : _mainPathPoints.back();
}

}  // namespace Ostrel::Road
