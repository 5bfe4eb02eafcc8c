/*
 * Carries points from local to world space by scale, rotation and translation, and back by undoing
 * these in reverse order.
 */
#include "engine/paths/PathPlacement.hpp"

#include <glm/gtc/matrix_transform.hpp>

namespace Engine {

glm::mat4 PathPlacement::LocalToWorld() const {
    const glm::mat4 translated = glm::translate(glm::mat4(1.0f), position);
    return glm::scale(translated * glm::mat4_cast(rotation), scale);
}

glm::vec3 PathPlacement::TransformPoint(const glm::vec3& local) const {
    return position + rotation * (scale * local);
}

glm::vec3 PathPlacement::InverseTransformPoint(const glm::vec3& world) const {
    return (glm::inverse(rotation) * (world - position)) / scale;
}

bool PathPlacement::operator==(const PathPlacement& other) const {
    // The comparison is exact, so a quaternion and its negative differ here although they are the
    // same rotation.
    return position == other.position && rotation == other.rotation && scale == other.scale;
}

}  // namespace Engine
