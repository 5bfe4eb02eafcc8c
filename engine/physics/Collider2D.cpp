/*
 * Turns the local offset and size or radius of flat colliders into world-space shapes for the
 * overlap tests. Setters store the raw value and announce it through ShapeChanged;
 * ComputeWorldShape derives the volume afresh from the current transform, so no world-space result
 * is kept here.
 */
#include "engine/physics/Collider2D.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/DataLimits.hpp"
#include "engine/core/Fields.hpp"
#include "engine/core/Transform.hpp"

namespace Engine {

void Collider2D::GetContacts(std::vector<Collider2D*>& out) const {
    out.clear();
    // The downcast holds because contacts form only between colliders of the same space, and
    // Collider2D's constructor fixes that to Space2D.
    ForEachContact([&](ColliderBase& other) { out.push_back(static_cast<Collider2D*>(&other)); });
}

void BoxCollider2D::SetOffset(const glm::vec2& offset) {
    _offset = offset;
    ShapeChanged();
}

void BoxCollider2D::SetSize(const glm::vec2& size) {
    _size = size;
    ShapeChanged();
}

Physics::WorldShape BoxCollider2D::ComputeWorldShape() const {
    const Transform& t = GetTransform();
    const glm::vec3 right = t.Right();
    // A mirrored object has a negative scale, which would give negative half lengths: size (2, 1)
    // under scale (-3, 2) yields (3, 1).
    const glm::vec3 scale = glm::abs(t.GetLossyScale());
    return Physics::WorldShape::Box2D(glm::vec2(t.TransformPoint(glm::vec3(_offset, 0.0f))),
                                      std::atan2(right.y, right.x), 0.5f * _size * glm::vec2(scale));
}

void BoxCollider2D::DescribeFields(FieldVisitor& f) {
    ColliderBase::DescribeFields(f);
    f("offset", _offset);
    f("size", _size, Range(0.0f, Limits::UiSize));
}

void CircleCollider2D::SetOffset(const glm::vec2& offset) {
    _offset = offset;
    ShapeChanged();
}

void CircleCollider2D::SetRadius(float radius) {
    _radius = radius;
    ShapeChanged();
}

Physics::WorldShape CircleCollider2D::ComputeWorldShape() const {
    const Transform& t = GetTransform();
    const glm::vec3 scale = glm::abs(t.GetLossyScale());
    // A disc cannot become an ellipse, so radius 0.5 under scale (2, 3) gives 1.5.
    return Physics::WorldShape::Circle(glm::vec2(t.TransformPoint(glm::vec3(_offset, 0.0f))),
                                       _radius * std::max(scale.x, scale.y));
}

void CircleCollider2D::DescribeFields(FieldVisitor& f) {
    ColliderBase::DescribeFields(f);
    f("offset", _offset);
    f("radius", _radius, Range(0.0f, Limits::UiSize));
}

}  // namespace Engine
