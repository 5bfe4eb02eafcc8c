#pragma once

#include "engine/core/ComponentRegistry.hpp"

namespace Ostrel {

// Registers the foundation's scene components, so that scene files may name them and templates copy them.
void RegisterFoundationComponents(Engine::ComponentRegistry& registry);

}  // namespace Ostrel
