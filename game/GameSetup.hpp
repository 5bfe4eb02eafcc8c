#pragma once

#include <string_view>

namespace Engine {
class ComponentRegistry;
class Runtime;
}  // namespace Engine

namespace Ostrel {

// Every component type that scene and template files may name (the engine's and the game's), and the
// saved records with their owners.
void RegisterGameTypes(Engine::ComponentRegistry& registry);

// The game's run-long flags (the start interstitial's one chance, a first load, the advert counters)
// start afresh, as when the application starts: for whatever plays several runs in one process on one
// thread (the balancing tool's careers, a replay, tests).
void BeginNewRun();

// The scenes of the build, in order, from data/build.json. Returns false (with the error logged) when
// that file is missing or malformed.
bool AddBuildScenes(Engine::Runtime& runtime);

// The name of the game scene in the build (data/scenes/Game.json); the privacy gate comes before it.
inline constexpr std::string_view kGameSceneName = "Game";

// The build index of the game scene (0 when the build does not name it). The player reaches it through
// the privacy gate; whatever plays the game with no player to accept the policy (the autoplay bot,
// tests, benchmarks) starts here instead.
int GameSceneIndex(Engine::Runtime& runtime);

}  // namespace Ostrel
