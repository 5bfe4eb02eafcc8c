#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace Engine {

// Where a path object stands in the world: its local-to-world placement as position, rotation and
// scale (applied scale first, then rotation, then translation). The path library takes it as a
// parameter so that it never depends on the scene's transforms.
struct PathPlacement {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};

    glm::mat4 LocalToWorld() const;
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    // Undefined for a scale with a zero component.
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;

    bool operator==(const PathPlacement& other) const;
};

}  // namespace Engine
