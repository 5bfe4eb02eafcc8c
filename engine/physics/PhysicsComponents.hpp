#pragma once

namespace Engine {

class ComponentRegistry;

// Makes the colliders known to scene and template files (SphereCollider, BoxCollider, BoxCollider2D,
// CircleCollider2D, with their fields) and copyable with their templates.
void RegisterPhysicsComponents(ComponentRegistry& registry);

}  // namespace Engine
