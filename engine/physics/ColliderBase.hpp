#pragma once

#include <cstdint>
#include <functional>
#include <limits>

#include "engine/core/Component.hpp"
#include "engine/core/Object.hpp"
#include "engine/physics/Shapes.hpp"

namespace Engine {

class PhysicsWorld;

// What the 3D and 2D colliders share: the trigger flag, the side of a contact they stand on, and their
// place in the runtime's physics world. A collider takes part in contacts while it is enabled on an
// active object; switching it off in any way (disabling it, deactivating or destroying its object) ends
// its contacts at once, and switching it on again counts as a new overlap.
//
// Which pairs make contacts: at least one of the two is a trigger, and at least one stands on the moving
// side. Every collider that is not a trigger stands on the moving side (the player's tool, a UI picker);
// a trigger does only when it is marked `dynamic`. So two plain triggers never touch each other, however
// they overlap, and two non-triggers never touch either (there is no collision response). Colliders on
// the same object never touch each other.
class ColliderBase : public Component {
public:
    ~ColliderBase() override;

    bool IsTrigger() const { return _isTrigger; }
    void SetTrigger(bool isTrigger);
    // A trigger that touches other triggers; meaningless for a non-trigger, which always does.
    bool IsDynamic() const { return _dynamic; }
    void SetDynamic(bool dynamic);
    bool IsOnMovingSide() const { return !_isTrigger || _dynamic; }

    // True when the last physics step left the two in contact.
    bool IsTouching(const ColliderBase& other) const;
    // How many colliders this one touched at the last physics step.
    std::size_t GetContactCount() const;

    // The volume as the physics sees it now, from the object's current world placement.
    virtual Physics::WorldShape ComputeWorldShape() const = 0;

    void DescribeFields(FieldVisitor& fields) override;

protected:
    // Which of the physics world's spaces the collider lives in: the 3D colliders' or the 2D ones'.
    enum class Space : std::uint8_t { Space3D = 0, Space2D = 1 };

    explicit ColliderBase(Space space) : _space(space) {}
    // A copy (of a template) is not in any world until it is enabled.
    ColliderBase(const ColliderBase& other)
        : Component(other), _isTrigger(other._isTrigger), _dynamic(other._dynamic), _space(other._space) {}

    void OnEnable() override;
    void OnDisable() override;
    void OnTransformChanged() override;
    // For shape setters: the new volume counts from the next physics step.
    void ShapeChanged();
    // Visits the colliders touched at the last physics step, in the order the contacts started.
    void ForEachContact(const std::function<void(ColliderBase&)>& visit) const;

private:
    friend class PhysicsWorld;
    static constexpr std::uint32_t kNoBody = std::numeric_limits<std::uint32_t>::max();

    bool _isTrigger = false;
    bool _dynamic = false;
    Space _space;
    Ref<PhysicsWorld> _world;
    std::uint32_t _body = kNoBody;
};

}  // namespace Engine
