#include "game/road/GateController.hpp"

#include <string>

#include "engine/core/Fields.hpp"
#include "engine/media/ParticleEffect.hpp"
#include "engine/media/TextMesh.hpp"
#include "game/economy/ScoreManager.hpp"
#include "game/road/GateTrigger.hpp"

namespace Ostrel::Road {

void GateController::DescribeFields(Engine::FieldVisitor& f) {
    f("gateTrigger", gateTrigger);
    f("multiplierText", multiplierText);
    f("glassObject", glassObject);
    f("glassParticleSystem", glassParticleSystem);
    f("frameRenderers", frameRenderers, Engine::MaxSize(16));
    f("positiveColor", positiveColor, Engine::Range(0.0f, 1.0f));
    f("negativeColor", negativeColor, Engine::Range(0.0f, 1.0f));
}

void GateController::SetColors(const glm::vec4& positive, const glm::vec4& negative) {
    positiveColor = positive;
    negativeColor = negative;
    UpdateMultiplierView();
}

void GateController::Init(int gateMultiplier) {
    _gateMultiplier = gateMultiplier;
    UpdateMultiplierView();
    if (gateTrigger)
        gateTrigger->Inject(*this);
}

void GateController::UpdateMultiplierView() {
    if (multiplierText)
        multiplierText->text = "X" + std::to_string(_gateMultiplier);
    for (Engine::Ref<Engine::MeshRenderer>& part : frameRenderers)
        if (part)
            part->SetMaterialColor(IsPositive() ? positiveColor : negativeColor);
}

void GateController::GateTouched() {
    using Managers::ScoreSystem::ScoreManager;
    if (ScoreManager* score = ScoreManager::Instance())
        score->SetComboMultiplier(_gateMultiplier);
    if (glassParticleSystem)
        glassParticleSystem->Play();
    if (glassObject)
        glassObject->SetActive(false);
}

}  // namespace Ostrel::Road
