#pragma once

namespace Engine {
class ComponentRegistry;
class Runtime;
}  // namespace Engine

namespace Ostrel {

// Every component type that scene and template files may name (the engine's and the game's), and the
// saved records with their owners.
void RegisterGameTypes(Engine::ComponentRegistry& registry);

// The scenes of the build, in order, from data/build.json. Returns false (with the error logged) when
// that file is missing or malformed.
bool AddBuildScenes(Engine::Runtime& runtime);

}  // namespace Ostrel
