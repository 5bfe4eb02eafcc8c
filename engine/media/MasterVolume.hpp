#pragma once

namespace Engine {
class Runtime;
}

namespace Engine::Audio {

// A volume brought into 0 to 1; NaN counts as silence.
inline float ClampVolume(float volume) {
    return volume > 0.0f ? (volume < 1.0f ? volume : 1.0f) : 0.0f;
}

// The gain of all sound output, 0 (silence) to 1 (full); values outside are clamped. The platform keeps
// it and applies it to everything it mixes, sounds already playing included. Audio sources go on
// sending their requests while it is 0 (see AudioSource), so nothing is lost by muting.
void SetMasterVolume(Runtime& runtime, float volume);
// The gain last set through SetMasterVolume on `runtime`; 1 before any.
float GetMasterVolume(const Runtime& runtime);

}  // namespace Engine::Audio
