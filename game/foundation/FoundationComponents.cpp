/*
 * Makes DataManager known to the component registry, so scenes can create it.
 */
#include "game/foundation/FoundationComponents.hpp"

#include "game/foundation/DataManager.hpp"

namespace Ostrel {

void RegisterFoundationComponents(Engine::ComponentRegistry& registry) {
    registry.Register<Data::DataManager>();
}

}  // namespace Ostrel
