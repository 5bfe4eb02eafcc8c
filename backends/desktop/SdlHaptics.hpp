#pragma once

#include <SDL_haptic.h>

namespace Backends {

// Vibration through SDL's haptic devices (a game pad's rumble, a phone's vibrator). The haptic
// subsystem is started only on the first vibration asked for, and only the first device is used;
// without one, vibrations do nothing.
class SdlHaptics {
public:
    SdlHaptics() = default;
    ~SdlHaptics();
    SdlHaptics(const SdlHaptics&) = delete;
    SdlHaptics& operator=(const SdlHaptics&) = delete;

    void Vibrate(float seconds, float strength);
    bool HasDevice() const { return _device != nullptr; }

private:
    bool _tried = false;
    bool _started = false;
    SDL_Haptic* _device = nullptr;
};

}  // namespace Backends
