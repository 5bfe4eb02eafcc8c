#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Engine::Physics {

// An axis-aligned box in world space; 2D shapes keep z at 0.
struct Aabb {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};

    bool Overlaps(const Aabb& o) const {
        return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y &&
               min.z <= o.max.z && o.min.z <= max.z;
    }
    // False when a bound is infinite or not a number (a collider placed by a broken transform).
    bool IsFinite() const;
};

enum class ShapeKind : std::uint8_t { Sphere, Box, Circle, Box2D };

// A collider's volume in world space, as the overlap tests take it. Boxes are oriented: `axes` holds
// their unit axes as columns (2D boxes use the first two, in the x/y plane) and `halfSize` the half
// lengths along them. Circles and 2D boxes live in the x/y plane with z = 0.
struct WorldShape {
    ShapeKind kind = ShapeKind::Sphere;
    glm::vec3 center{0.0f};
    glm::mat3 axes{1.0f};
    glm::vec3 halfSize{0.0f};
    float radius = 0.0f;

    static WorldShape Sphere(const glm::vec3& center, float radius);
    static WorldShape Box(const glm::vec3& center, const glm::quat& rotation, const glm::vec3& halfSize);
    static WorldShape Circle(const glm::vec2& center, float radius);
    // `angle` in radians, counter-clockwise from +x.
    static WorldShape Box2D(const glm::vec2& center, float angle, const glm::vec2& halfSize);

    bool Is2D() const { return kind == ShapeKind::Circle || kind == ShapeKind::Box2D; }
    Aabb Bounds() const;
};

// True when the two volumes share at least one point: touching counts. A 3D shape never overlaps a
// 2D one.
bool Overlaps(const WorldShape& a, const WorldShape& b);

}  // namespace Engine::Physics
