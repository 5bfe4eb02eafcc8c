#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.hpp"
#include "engine/core/GameObject.hpp"

namespace Ostrel::Road {

// The road generator: walks ahead along the road while anchors are laid. Its `middlePoint` child gives
// the place and heading from which the next anchor is measured.
class GamePathCreationPoints : public Engine::Component {
public:
    GamePathCreationPoints() = default;
    GamePathCreationPoints(const GamePathCreationPoints& other) = default;

    Engine::Ref<Engine::GameObject> middlePoint;

    glm::vec3 GetCurrentPoint() const;
    // `atDistance` ahead along the middle point's heading (horizontal parts only, not renormalised), at
    // height `atHeight`.
    glm::vec3 GetForwardPoint(float atDistance, float atHeight) const;
    // Turns the accumulated heading by `angle` degrees and steps `distance` from the generator itself.
    glm::vec3 GetRandomPoint(float angle, float distance);
    void MoveToPoint(const glm::vec3& newPosition, const glm::quat& newRotation);
    void ResetPointsPosition();

    void DescribeFields(Engine::FieldVisitor& f) override;

protected:
    void Awake() override;

private:
    float _currentAngle = 0.0f;
    glm::vec3 _basePosition{0.0f};
    glm::quat _baseRotation{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace Ostrel::Road
