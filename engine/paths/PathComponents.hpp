#pragma once

namespace Engine {

class ComponentRegistry;

// Registers the path object component, so that scene files may name it and templates copy it.
void RegisterPathComponents(ComponentRegistry& registry);

}  // namespace Engine
