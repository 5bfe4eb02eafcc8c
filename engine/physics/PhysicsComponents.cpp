/*
 * Registers the four concrete collider classes; Collider and Collider2D leave ComputeWorldShape
 * pure, so they cannot be instantiated and are not listed.
 */
#include "engine/physics/PhysicsComponents.hpp"

#include "engine/core/ComponentRegistry.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Collider2D.hpp"

namespace Engine {

void RegisterPhysicsComponents(ComponentRegistry& registry) {
    registry.Register<SphereCollider>();
    registry.Register<BoxCollider>();
    registry.Register<BoxCollider2D>();
    registry.Register<CircleCollider2D>();
}

}  // namespace Engine
