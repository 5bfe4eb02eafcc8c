#include "engine/media/MasterVolume.hpp"

#include "engine/core/Runtime.hpp"

namespace Engine::Audio {

void SetMasterVolume(Runtime& runtime, float volume) {
    runtime.GetPlatform().SetMasterVolume(ClampVolume(volume));
}

}  // namespace Engine::Audio
