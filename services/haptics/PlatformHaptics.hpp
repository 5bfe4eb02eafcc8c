#pragma once

#include "services/haptics/IHaptics.hpp"

namespace Engine {
class Platform;
}

namespace Services {

// Haptics through the engine platform's one vibration call: each haptic kind is a short pulse of its
// own length and strength (see PatternOf). What the device offers is given when it is made, as the
// platform cannot tell.
class PlatformHaptics final : public IHaptics {
public:
    struct Capabilities {
        bool vibrator = true;
        bool haptics = true;  // plays the haptic kinds; without, only plain vibrations
    };
    struct Pulse {
        float seconds;
        float strength;
    };

    static constexpr Pulse DefaultVibration{0.5f, 1.0f};
    static constexpr Pulse PlainVibration{0.3f, 1.0f};
    // The pulse that stands for a haptic kind: impacts grow in length and strength from light to heavy,
    // notifications from success to failure; a selection is the shortest tick.
    static Pulse PatternOf(HapticKind kind);

    explicit PlatformHaptics(Engine::Platform& platform) : PlatformHaptics(platform, Capabilities{}) {}
    PlatformHaptics(Engine::Platform& platform, Capabilities capabilities)
        : _platform(platform), _capabilities(capabilities) {}

    bool IsPrepared() const { return _prepared; }

    bool HasVibrator() const override { return _capabilities.vibrator; }
    bool SupportsHaptic(HapticKind) const override { return _capabilities.vibrator && _capabilities.haptics; }
    void Prepare() override { _prepared = true; }
    void Release() override { _prepared = false; }
    void VibrateDefault() override { Send(DefaultVibration); }
    void Vibrate() override { Send(PlainVibration); }
    void Vibrate(float seconds, float strength) override { Send({seconds, strength}); }
    void Play(HapticKind kind, bool fallback = false) override;

private:
    void Send(Pulse pulse);

    Engine::Platform& _platform;
    Capabilities _capabilities;
    bool _prepared = false;
};

}  // namespace Services
