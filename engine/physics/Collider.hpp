#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Event.hpp"
#include "engine/physics/ColliderBase.hpp"

namespace Engine {

// A 3D collider. Contacts start at the physics step after the overlap begins and are told once per
// start, to every enabled component of both objects: OnTriggerEnter(other) (the trigger's object
// first). Volumes follow the object's world position, rotation and scale.
class Collider : public ColliderBase {
public:
    // Raised at every physics step for every collider this one touches (the step a contact starts
    // included), after that step's enter calls, in the order the contacts started.
    Event<Collider&> TriggerStay;

    // The colliders touched at the last physics step, in the order the contacts started.
    void GetContacts(std::vector<Collider*>& out) const;

protected:
    Collider() : ColliderBase(Space::Space3D) {}
    Collider(const Collider& other) : ColliderBase(other) {}
};

// A ball: `center` in the object's local space, `radius` scaled by the largest axis of the object's
// world scale.
class SphereCollider final : public Collider {
public:
    SphereCollider() = default;
    SphereCollider(const SphereCollider& other) = default;

    const glm::vec3& GetCenter() const { return _center; }
    void SetCenter(const glm::vec3& center);
    float GetRadius() const { return _radius; }
    void SetRadius(float radius);

    Physics::WorldShape ComputeWorldShape() const override;
    void DescribeFields(FieldVisitor& fields) override;

private:
    glm::vec3 _center{0.0f};
    float _radius = 0.5f;
};

// A box: `center` and `size` in the object's local space, turned by the object's world rotation and
// stretched by its world scale.
class BoxCollider final : public Collider {
public:
    BoxCollider() = default;
    BoxCollider(const BoxCollider& other) = default;

    const glm::vec3& GetCenter() const { return _center; }
    void SetCenter(const glm::vec3& center);
    const glm::vec3& GetSize() const { return _size; }
    void SetSize(const glm::vec3& size);

    Physics::WorldShape ComputeWorldShape() const override;
    void DescribeFields(FieldVisitor& fields) override;

private:
    glm::vec3 _center{0.0f};
    glm::vec3 _size{1.0f};
};

}  // namespace Engine
