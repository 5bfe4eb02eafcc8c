#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/media/MeshRenderer.hpp"

namespace Engine {
class ParticleEffect;
class TextMesh;
}  // namespace Engine

namespace Ostrel::Road {

class GateTrigger;

// One multiplier gate on the final path: shows "X" and its multiplier, and when the player passes
// through it sets the score's combo to that multiplier and shatters its glass. Its frame takes the
// positive colour when the multiplier raises the combo (above 1), the negative one otherwise.
class GateController : public Engine::Component {
public:
    GateController() = default;
    GateController(const GateController& other) = default;

    Engine::Ref<GateTrigger> gateTrigger;
    Engine::Ref<Engine::TextMesh> multiplierText;
    Engine::Ref<Engine::GameObject> glassObject;
    Engine::Ref<Engine::ParticleEffect> glassParticleSystem;
    std::vector<Engine::Ref<Engine::MeshRenderer>> frameRenderers;
    glm::vec4 positiveColor{0.25f, 0.8f, 0.4f, 1.0f};
    glm::vec4 negativeColor{0.9f, 0.25f, 0.25f, 1.0f};

    void Init(int gateMultiplier);
    void UpdateMultiplierView();
    void GateTouched();
    int GetGateMultiplier() const { return _gateMultiplier; }
    bool IsPositive() const { return _gateMultiplier > 1; }
    // New colours for the frame (a level's theme), shown at once.
    void SetColors(const glm::vec4& positive, const glm::vec4& negative);

    void DescribeFields(Engine::FieldVisitor& f) override;

private:
    int _gateMultiplier = 1;
};

}  // namespace Ostrel::Road
