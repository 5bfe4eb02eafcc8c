/*
 * Takes the template name by value and moves it into place.
 */
#include "game/foundation/PrefabAttribute.hpp"

namespace Ostrel {

PrefabAttribute::PrefabAttribute(std::string name) : _name(std::move(name)) {}

}  // namespace Ostrel
