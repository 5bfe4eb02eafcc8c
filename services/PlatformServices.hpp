#pragma once

namespace Engine {
class Runtime;
}

namespace Services {

// Installs the local stand-ins of the phone's services on `runtime`, each under its interface
// (Runtime::Modules): haptics through the platform's vibration. The app calls this once, when it
// assembles the runtime; game code asks the runtime for the interface and never makes one itself.
// A service that is not installed is skipped by the game.
void InstallPlatformServices(Engine::Runtime& runtime);

}  // namespace Services
