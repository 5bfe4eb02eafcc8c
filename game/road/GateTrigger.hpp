#pragma once

#include "engine/core/Component.hpp"

namespace Engine {
class Collider;
}

namespace Ostrel::Road {

class GateController;

// The trigger volume of a multiplier gate: the first time the player's tool (tagged "Player") enters
// it, it tells its gate and switches its own collider off, so a gate reports once.
class GateTrigger : public Engine::Component {
public:
    GateTrigger() = default;
    // A copy takes its own collider when it wakes and waits for its own gate.
    GateTrigger(const GateTrigger& other) : Component(other) {}

    void Inject(GateController& gateController);
    GateController* GetGateController() const { return _gateController.Get(); }

protected:
    void Awake() override;
    void OnTriggerEnter(Engine::Collider& other) override;

private:
    Engine::Ref<Engine::Collider> _collider;
    Engine::Ref<GateController> _gateController;
};

}  // namespace Ostrel::Road
