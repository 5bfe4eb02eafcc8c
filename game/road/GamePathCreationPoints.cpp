/*
 * Supplies points for laying out a path from a movable transform. Callers read the current or
 * forward point, or take a turning step, and move the transform with MoveToPoint.
 * ResetPointsPosition brings it back to the pose saved in Awake.
 */
#include "game/road/GamePathCreationPoints.hpp"

#include <cmath>

#include "engine/core/Fields.hpp"

namespace Ostrel::Road {

void GamePathCreationPoints::DescribeFields(Engine::FieldVisitor& f) { f("middlePoint", middlePoint); }

// The pose is saved before the generator starts walking; taken later, it would make a reset return
// to some place along the road.
void GamePathCreationPoints::Awake() {
    _basePosition = GetTransform().GetPosition();
    _baseRotation = GetTransform().GetRotation();
}

glm::vec3 GamePathCreationPoints::GetCurrentPoint() const {
    return middlePoint ? middlePoint->GetTransform().GetPosition() : GetTransform().GetPosition();
}

// A pitched heading shortens the step: at 60 degrees of pitch, an atDistance of 10 advances only 5
// horizontally.
glm::vec3 GamePathCreationPoints::GetForwardPoint(float atDistance, float atHeight) const {
    const Engine::Transform& t = middlePoint ? middlePoint->GetTransform() : GetTransform();
    const glm::vec3 m = t.GetPosition();
    const glm::vec3 f = t.Forward();
    return {m.x + f.x * atDistance, atHeight, m.z + f.z * atDistance};
}

// Calls build on one another: two turns of 30 degrees leave the heading at 60. Zero points along
// world z and 90 along world x, whatever the transform's own rotation, and the transform is not
// moved.
glm::vec3 GamePathCreationPoints::GetRandomPoint(float angle, float distance) {
    _currentAngle += angle;
    const float a = _currentAngle * 3.14159265358979f / 180.0f;
    const glm::vec3 p = GetTransform().GetPosition();
    return {p.x + std::sin(a) * distance, p.y, p.z + std::cos(a) * distance};
}

void GamePathCreationPoints::MoveToPoint(const glm::vec3& newPosition, const glm::quat& newRotation) {
    GetTransform().SetPosition(newPosition);
    GetTransform().SetRotation(newRotation);
}

void GamePathCreationPoints::ResetPointsPosition() {
    GetTransform().SetPosition(_basePosition);
    GetTransform().SetRotation(_baseRotation);
}

}  // namespace Ostrel::Road
