/*
 * Every vibration ends in Send, which drops pulses that would not be felt. Play chooses between a
 * kind's own pulse and, when asked to fall back, the plain vibration.
 */
#include "services/haptics/PlatformHaptics.hpp"

#include "engine/core/Platform.hpp"

namespace Services {

PlatformHaptics::Pulse PlatformHaptics::PatternOf(HapticKind kind) {
    switch (kind) {
        case HapticKind::Selection:
            return {0.01f, 0.3f};
        case HapticKind::LightImpact:
            return {0.02f, 0.4f};
        case HapticKind::MediumImpact:
            return {0.04f, 0.7f};
        case HapticKind::HeavyImpact:
            return {0.06f, 1.0f};
        case HapticKind::Success:
            return {0.08f, 0.6f};
        case HapticKind::Warning:
            return {0.12f, 0.8f};
        case HapticKind::Failure:
            return {0.16f, 1.0f};
    }
    // A value with no case above gets a zero length, which Send drops.
    return {0.0f, 0.0f};
}

void PlatformHaptics::Play(HapticKind kind, bool fallback) {
    if (SupportsHaptic(kind)) {
        Send(PatternOf(kind));
    } else if (fallback) {
        Vibrate();
    }
}

void PlatformHaptics::Send(Pulse pulse) {
    // Negating the comparison drops a NaN length along with zero and negative ones.
    if (!_capabilities.vibrator || !(pulse.seconds > 0.0f))
        return;
    // 1.5 is sent as 1; NaN and negatives become 0 and send nothing.
    const float strength = pulse.strength > 0.0f ? (pulse.strength < 1.0f ? pulse.strength : 1.0f) : 0.0f;
    if (strength > 0.0f)
        _platform.Vibrate(pulse.seconds, strength);
}

}  // namespace Services
