/*
 * Passes haptic requests on to the runtime's haptics module. The module is looked up again at
 * every call instead of being kept, so its absence just makes a call do nothing. Awake prepares it
 * and OnDisable releases it, both without regard to the player's setting, which only the triggers
 * consult.
 */
#include "game/flow/VibrationManager.hpp"

#include "engine/core/Runtime.hpp"

namespace Ostrel::Managers::VibrationSystem {

using Services::HapticKind;

Services::IHaptics* VibrationManager::Haptics() const {
    return GetRuntime().Modules().Find<Services::IHaptics>();
}

void VibrationManager::Awake() {
    if (Services::IHaptics* haptics = Haptics())
        haptics->Prepare();
}

void VibrationManager::OnDisable() {
    if (Services::IHaptics* haptics = Haptics())
        haptics->Release();
}

// The common path of the triggers that name a kind, so the setting and the module are checked in
// one place for them; TriggerDefault and TriggerVibrate repeat the check because they call other
// module functions.
void VibrationManager::Haptic(HapticKind kind) {
    Services::IHaptics* haptics = Haptics();
    if (_vibrationDisabled() || !haptics)
        return;
    haptics->Play(kind, false);
}

void VibrationManager::TriggerDefault() {
    Services::IHaptics* haptics = Haptics();
    if (_vibrationDisabled() || !haptics)
        return;
    haptics->VibrateDefault();
}

void VibrationManager::TriggerVibrate() {
    Services::IHaptics* haptics = Haptics();
    if (_vibrationDisabled() || !haptics)
        return;
    haptics->Vibrate();
}

void VibrationManager::TriggerSelection() { Haptic(HapticKind::Selection); }
void VibrationManager::TriggerSuccess() { Haptic(HapticKind::Success); }
void VibrationManager::TriggerWarning() { Haptic(HapticKind::Warning); }
void VibrationManager::TriggerFailure() { Haptic(HapticKind::Failure); }
void VibrationManager::TriggerLightImpact() { Haptic(HapticKind::LightImpact); }
void VibrationManager::TriggerMediumImpact() { Haptic(HapticKind::MediumImpact); }
void VibrationManager::TriggerHeavyImpact() { Haptic(HapticKind::HeavyImpact); }

}  // namespace Ostrel::Managers::VibrationSystem
