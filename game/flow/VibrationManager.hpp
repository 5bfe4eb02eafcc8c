#pragma once

#include <memory>

#include "game/flow/GameSettingsManager.hpp"
#include "game/foundation/SingletonMono.hpp"
#include "services/haptics/IHaptics.hpp"

namespace Ostrel::Managers::VibrationSystem {

// Turns game moments into haptic feedback, unless the player switched vibration off (read at every
// trigger). Haptics are asked for without falling back to a plain vibration.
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

    // The haptics this service speaks to; by default the platform's own vibration.
    void SetHaptics(std::shared_ptr<Services::IHaptics> haptics) { _haptics = std::move(haptics); }

    void DescribeFields(Engine::FieldVisitor& f) override { f("gameSettingsManager", gameSettingsManager); }

protected:
    void Awake() override;
    void OnDisable() override;

private:
    void Haptic(Services::HapticKind kind);

    std::shared_ptr<Services::IHaptics> _haptics;
};

}  // namespace Ostrel::Managers::VibrationSystem
