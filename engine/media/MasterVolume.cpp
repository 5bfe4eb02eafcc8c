#include "engine/media/MasterVolume.hpp"

#include <memory>

#include "engine/core/Runtime.hpp"

namespace Engine::Audio {

namespace {
// The gain of one runtime, kept among its modules: the platform takes it but does not tell it back.
struct MasterVolumeSetting {
    float volume = 1.0f;
};
}  // namespace

void SetMasterVolume(Runtime& runtime, float volume) {
    const float clamped = ClampVolume(volume);
    runtime.Modules()
        .FindOrMake<MasterVolumeSetting>([] { return std::make_unique<MasterVolumeSetting>(); })
        .volume = clamped;
    runtime.GetPlatform().SetMasterVolume(clamped);
}

float GetMasterVolume(const Runtime& runtime) {
    const MasterVolumeSetting* setting = runtime.Modules().Find<MasterVolumeSetting>();
    return setting ? setting->volume : 1.0f;
}

}  // namespace Engine::Audio
