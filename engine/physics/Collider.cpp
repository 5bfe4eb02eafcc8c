/*
 * Turns sphere and box dimensions kept in object space into world-space shapes, and lists contacts
 * as 3D colliders. Setters store the new value before calling ShapeChanged, so a shape computed
 * from then on uses it.
 */
#include "engine/physics/Collider.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/DataLimits.hpp"
#include "engine/core/Fields.hpp"
#include "engine/core/Transform.hpp"

namespace Engine {

void Collider::GetContacts(std::vector<Collider*>& out) const {
    out.clear();
    // The cast is unchecked: it relies on every contact of a 3D collider being a Collider itself.
    ForEachContact([&](ColliderBase& other) { out.push_back(static_cast<Collider*>(&other)); });
}

void SphereCollider::SetCenter(const glm::vec3& center) {
    _center = center;
    ShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
    _radius = radius;
    ShapeChanged();
}

Physics::WorldShape SphereCollider::ComputeWorldShape() const {
    const Transform& t = GetTransform();
    const glm::vec3 scale = glm::abs(t.GetLossyScale());
    // A ball cannot stretch per axis, so scale (1, -3, 2) turns radius 0.5 into 1.5; taking
    // absolute values first lets a mirrored axis count by its size.
    return Physics::WorldShape::Sphere(t.TransformPoint(_center),
                                       _radius * std::max({scale.x, scale.y, scale.z}));
}

void SphereCollider::DescribeFields(FieldVisitor& f) {
    ColliderBase::DescribeFields(f);
    f("center", _center);
    f("radius", _radius, Range(0.0f, Limits::WorldSize));
}

void BoxCollider::SetCenter(const glm::vec3& center) {
    _center = center;
    ShapeChanged();
}

void BoxCollider::SetSize(const glm::vec3& size) {
    _size = size;
    ShapeChanged();
}

Physics::WorldShape BoxCollider::ComputeWorldShape() const {
    const Transform& t = GetTransform();
    // Half extents: size (1, 1, 1) under scale (2, -4, 1) gives (1, 2, 0.5).
    return Physics::WorldShape::Box(t.TransformPoint(_center), t.GetRotation(),
                                    0.5f * _size * glm::abs(t.GetLossyScale()));
}

void BoxCollider::DescribeFields(FieldVisitor& f) {
    ColliderBase::DescribeFields(f);
    f("center", _center);
    f("size", _size, Range(0.0f, Limits::WorldSize));
}

}  // namespace Engine
