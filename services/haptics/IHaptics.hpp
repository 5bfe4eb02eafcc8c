#pragma once

namespace Services {

// The kinds of haptic a phone's haptics library offers; the library picks the pattern of each.
enum class HapticKind { Selection, Success, Warning, Failure, LightImpact, MediumImpact, HeavyImpact };

// Vibration and haptic feedback, as a phone's haptics library gives it. The game chooses the kind of
// feedback and whether the player wants it; how each kind feels is the implementation's.
class IHaptics {
public:
    virtual ~IHaptics() = default;

    // Whether the device can vibrate at all, and whether it plays `kind` as a haptic of its own.
    virtual bool HasVibrator() const = 0;
    virtual bool SupportsHaptic(HapticKind kind) const = 0;

    // Readies the haptic generators, so the first haptic comes without delay; Release lets them go.
    // Haptics play without Prepare too.
    virtual void Prepare() = 0;
    virtual void Release() = 0;

    // The device's own default vibration.
    virtual void VibrateDefault() = 0;
    // The library's plain vibration.
    virtual void Vibrate() = 0;
    // A vibration of `seconds` at `strength` (0 to 1).
    virtual void Vibrate(float seconds, float strength) = 0;
    // A haptic of `kind`. On a device without that kind: a plain vibration when `fallback`, else nothing.
    virtual void Play(HapticKind kind, bool fallback = false) = 0;
};

}  // namespace Services
