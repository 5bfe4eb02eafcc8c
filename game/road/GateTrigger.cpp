/*
 * Awake finds the collider and Inject supplies the gate; a touch tests each on its own, so a
 * trigger without a gate still switches itself off.
 */
#include "game/road/GateTrigger.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/physics/Collider.hpp"
#include "game/road/GateController.hpp"

namespace Ostrel::Road {

void GateTrigger::Awake() {
    _collider = GetComponent<Engine::Collider>();
}

void GateTrigger::Inject(GateController& gateController) {
    _gateController = &gateController;
}

void GateTrigger::OnTriggerEnter(Engine::Collider& other) {
    if (!other.CompareTag("Player"))
        return;
    if (_gateController)
        _gateController->GateTouched();
    if (_collider)
        _collider->SetEnabled(false);
}

}  // namespace Ostrel::Road
