#pragma once

#include "game/flow/GameSettingsManager.hpp"
#include "game/foundation/SingletonMono.hpp"
#include "services/haptics/IHaptics.hpp"

namespace Ostrel::Managers::VibrationSystem {

// Turns game moments into haptic feedback, unless the player switched vibration off (read at every
// trigger). Haptics are asked for without falling back to a plain vibration. The haptics are the
// runtime's (Services::IHaptics among its modules, installed by the app); without them nothing vibrates.
class VibrationManager : public SingletonMono<VibrationManager> {
public:
    VibrationManager() = default;
    VibrationManager(const VibrationManager& other) = default;

    Engine::Ref<GameSettingsSystem::GameSettingsManager> gameSettingsManager;

    bool _vibrationDisabled() const { return !gameSettingsManager || !gameSettingsManager->Vibrations(); }

    virtual void TriggerDefault();
    virtual void TriggerVibrate();
    virtual void TriggerSelection();
    virtual void TriggerSuccess();
    virtual void TriggerWarning();
    virtual void TriggerFailure();
    virtual void TriggerLightImpact();
    virtual void TriggerMediumImpact();
    virtual void TriggerHeavyImpact();

    void DescribeFields(Engine::FieldVisitor& f) override { f("gameSettingsManager", gameSettingsManager); }

protected:
    void Awake() override;
    void OnDisable() override;

private:
    Services::IHaptics* Haptics() const;
    void Haptic(Services::HapticKind kind);
};

}  // namespace Ostrel::Managers::VibrationSystem
