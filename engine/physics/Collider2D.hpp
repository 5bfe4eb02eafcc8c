#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Event.hpp"
#include "engine/physics/ColliderBase.hpp"

namespace Engine {

// A collider in the x/y plane, for contacts between things placed on a canvas (or seen flat): it reads
// the x and y of its object's world position, the turn about z and the x/y world scale, and ignores z.
// On a canvas that is the Transform chain (local positions in the parent's units), not the
// RectTransform layout: anchors and anchoredPosition are not seen, so elements that must touch are
// placed through their Transform (or given an `offset`). 2D colliders touch only 2D colliders. Contacts
// are told as for 3D colliders, through OnTriggerEnter2D(other).
class Collider2D : public ColliderBase {
public:
    // Raised at every physics step for every collider this one touches (the step a contact starts
    // included), after that step's enter calls, in the order the contacts started. A picker that reads
    // whatever lies under it at each step subscribes here.
    Event<Collider2D&> TriggerStay;

    // The colliders touched at the last physics step, in the order the contacts started.
    void GetContacts(std::vector<Collider2D*>& out) const;

protected:
    Collider2D() : ColliderBase(Space::Space2D) {}
    Collider2D(const Collider2D& other) : ColliderBase(other) {}
};

// A rectangle: `offset` and `size` in the object's local x/y.
class BoxCollider2D final : public Collider2D {
public:
    BoxCollider2D() = default;
    BoxCollider2D(const BoxCollider2D& other) = default;

    const glm::vec2& GetOffset() const { return _offset; }
    void SetOffset(const glm::vec2& offset);
    const glm::vec2& GetSize() const { return _size; }
    void SetSize(const glm::vec2& size);

    Physics::WorldShape ComputeWorldShape() const override;
    void DescribeFields(FieldVisitor& fields) override;

private:
    glm::vec2 _offset{0.0f};
    glm::vec2 _size{1.0f};
};

// A disc: `offset` in the object's local x/y; `radius` scaled by the larger of the x/y world scales.
class CircleCollider2D final : public Collider2D {
public:
    CircleCollider2D() = default;
    CircleCollider2D(const CircleCollider2D& other) = default;

    const glm::vec2& GetOffset() const { return _offset; }
    void SetOffset(const glm::vec2& offset);
    float GetRadius() const { return _radius; }
    void SetRadius(float radius);

    Physics::WorldShape ComputeWorldShape() const override;
    void DescribeFields(FieldVisitor& fields) override;

private:
    glm::vec2 _offset{0.0f};
    float _radius = 0.5f;
};

}  // namespace Engine
