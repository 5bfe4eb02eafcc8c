#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/GameObject.hpp"

namespace Engine {
class ParticleEffect;
class TextMesh;
}  // namespace Engine

namespace Ostrel::Road {

class GateTrigger;

// One multiplier gate on the final path: shows "X" and its multiplier, and when the player passes
// through it sets the score's combo to that multiplier and shatters its glass.
class GateController : public Engine::Component {
public:
    GateController() = default;
    GateController(const GateController& other) = default;

    Engine::Ref<GateTrigger> gateTrigger;
    Engine::Ref<Engine::TextMesh> multiplierText;
    Engine::Ref<Engine::GameObject> glassObject;
    Engine::Ref<Engine::ParticleEffect> glassParticleSystem;

    void Init(int gateMultiplier);
    void UpdateMultiplierView();
    void GateTouched();
    int GetGateMultiplier() const { return _gateMultiplier; }

    void DescribeFields(Engine::FieldVisitor& f) override;

private:
    int _gateMultiplier = 1;
};

}  // namespace Ostrel::Road
