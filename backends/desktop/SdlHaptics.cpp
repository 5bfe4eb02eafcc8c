/*
 * Sets up rumble on the first request, keeps the outcome in _tried, _started and _device, and
 * plays each request of positive length and strength on the device it kept.
 */
#include "backends/desktop/SdlHaptics.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.hpp"

namespace Backends {

SdlHaptics::~SdlHaptics() {
    // The device belongs to the subsystem, so it is closed before that is shut down.
    if (_device)
        SDL_HapticClose(_device);
    if (_started)
        SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

void SdlHaptics::Vibrate(float seconds, float strength) {
    if (!_tried) {
        _tried = true;
        _started = SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
        if (_started && SDL_NumHaptics() > 0) {
            _device = SDL_HapticOpen(0);
            if (_device && (!SDL_HapticRumbleSupported(_device) || SDL_HapticRumbleInit(_device) != 0)) {
                SDL_HapticClose(_device);
                _device = nullptr;
            }
        }
        if (_device)
            Engine::Log::Info("HAPTICS: vibrating with \"{}\"",
                              SDL_HapticName(0) ? SDL_HapticName(0) : "device 0");
        else
            Engine::Log::Info("HAPTICS: no vibration device; vibrations are not felt");
    }
    // Written as negated comparisons so that NaN is turned away too.
    if (!_device || !(seconds > 0.0f) || !(strength > 0.0f))
        return;
    // A length of 0.0004 s rounds to 0 ms and is raised to 1 below.
    const auto ms = static_cast<Uint32>(std::lround(std::min(seconds, 10.0f) * 1000.0f));
    SDL_HapticRumblePlay(_device, std::min(strength, 1.0f), std::max<Uint32>(ms, 1));
}

}  // namespace Backends
