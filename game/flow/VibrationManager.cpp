#include "game/flow/VibrationManager.hpp"

#include "engine/core/Runtime.hpp"
#include "services/haptics/PlatformHaptics.hpp"

namespace Ostrel::Managers::VibrationSystem {

using Services::HapticKind;

void VibrationManager::Awake() {
    if (!_haptics) _haptics = std::make_shared<Services::PlatformHaptics>(GetRuntime().GetPlatform());
    _haptics->Prepare();
}

void VibrationManager::OnDisable() {
    if (_haptics) _haptics->Release();
}

void VibrationManager::Haptic(HapticKind kind) {
    if (_vibrationDisabled() || !_haptics) return;
    _haptics->Play(kind, false);
}

void VibrationManager::TriggerDefault() {
    if (_vibrationDisabled() || !_haptics) return;
    _haptics->VibrateDefault();
}

void VibrationManager::TriggerVibrate() {
    if (_vibrationDisabled() || !_haptics) return;
    _haptics->Vibrate();
}

void VibrationManager::TriggerSelection() { Haptic(HapticKind::Selection); }
void VibrationManager::TriggerSuccess() { Haptic(HapticKind::Success); }
void VibrationManager::TriggerWarning() { Haptic(HapticKind::Warning); }
void VibrationManager::TriggerFailure() { Haptic(HapticKind::Failure); }
void VibrationManager::TriggerLightImpact() { Haptic(HapticKind::LightImpact); }
void VibrationManager::TriggerMediumImpact() { Haptic(HapticKind::MediumImpact); }
void VibrationManager::TriggerHeavyImpact() { Haptic(HapticKind::HeavyImpact); }

}  // namespace Ostrel::Managers::VibrationSystem
